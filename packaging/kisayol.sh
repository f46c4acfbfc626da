#!/bin/sh
# Adds Norel Vivoze to the current user's application menu, with its icon,
# starting the launcher in this folder (this folder is the game folder);
# `--kaldir` removes the entry and the icons again.
#
#   ./kisayol.sh           add the entry (run it again after moving the folder)
#   ./kisayol.sh --kaldir  remove it
#
# Files go under ${XDG_DATA_HOME:-~/.local/share}, mirroring masaustu/ here:
# applications/com.norelvivoze.launcher.desktop and
# icons/hicolor/<size>/apps/com.norelvivoze.launcher.png.
set -eu

kimlik=com.norelvivoze.launcher
# A command substitution drops every line break at the end of what it
# captures, so a folder named "oyun<line break>" would be read as "oyun",
# another folder. Each value is captured with a "." behind it, taken off
# again, and the line check below refuses such a folder.
ust=$(dirname -- "$0"; echo .)
ust=${ust%??}
klasor=$(cd -- "$ust" && pwd -P && echo .)
klasor=${klasor%??}
launcher=$klasor/launcher

hata() {
  printf 'kisayol.sh: %s\n' "$*" >&2
  exit 1
}

veri=${XDG_DATA_HOME:-}
case $veri in
  /*) ;;
  *)
    [ -n "${HOME:-}" ] || hata "HOME tanımlı değil"
    veri=$HOME/.local/share
    ;;
esac
giris=$veri/applications/$kimlik.desktop

case ${1:-} in
  --kaldir)
    rm -f -- "$giris"
    for simge in "$veri"/icons/hicolor/*/apps/"$kimlik".png; do
      [ -e "$simge" ] && rm -f -- "$simge"
    done
    echo "Norel Vivoze uygulama menüsünden kaldırıldı."
    exit 0
    ;;
  '') ;;
  *)
    echo "kullanım: $0 [--kaldir]" >&2
    exit 2
    ;;
esac

[ -x "$launcher" ] || hata "bu klasörde launcher yok: $klasor"
# A line break cannot be written in an entry at all. A "%" can (doubled),
# but GLib looks for the program under the doubled name and then refuses the
# whole entry, so such a folder is refused here, with a word on why.
satir_sonu='
'
case $launcher in
  *"$satir_sonu"*) hata "klasörün yolunda satır sonu var; kısayol yazılamaz. Klasörü başka bir yere taşıyın." ;;
  *%*) hata "klasörün yolunda % işareti var; kısayol yazılamaz. Klasörü başka bir yere taşıyın." ;;
esac

# The entry's values are strings, where a backslash is written twice; Exec
# also quotes its argument, escaping ", `, $ and \ inside the quotes.
exec_degeri=$(printf '%s\n' "$launcher" |
  sed -e 's/[\\"`$]/\\&/g' -e 's/^/"/' -e 's/$/"/' -e 's/\\/\\\\/g')
tryexec_degeri=$(printf '%s\n' "$launcher" | sed -e 's/\\/\\\\/g')

mkdir -p -- "$veri/applications"
for simge in "$klasor"/masaustu/icons/hicolor/*/apps/"$kimlik".png; do
  [ -e "$simge" ] || continue
  boyut=$(basename -- "$(dirname -- "$(dirname -- "$simge")")")
  mkdir -p -- "$veri/icons/hicolor/$boyut/apps"
  cp -- "$simge" "$veri/icons/hicolor/$boyut/apps/$kimlik.png"
done

gecici=$(mktemp -- "$veri/applications/.$kimlik.XXXXXX")
trap 'rm -f -- "$gecici"' EXIT
NOREL_EXEC=$exec_degeri NOREL_TRYEXEC=$tryexec_degeri awk '
  /^Exec=/ { print "Exec=" ENVIRON["NOREL_EXEC"]; next }
  /^TryExec=/ { print "TryExec=" ENVIRON["NOREL_TRYEXEC"]; next }
  { print }
' "$klasor/masaustu/applications/$kimlik.desktop" > "$gecici"
chmod 0644 -- "$gecici"
mv -f -- "$gecici" "$giris"
trap - EXIT
echo "Norel Vivoze uygulama menüsüne eklendi: $giris"
