#!/bin/bash
# The portable archive as a player uses it: unpacked into a folder whose path
# has a space, quotes, "$" and a backslash; its kisayol.sh adds the
# desktop entry for a fresh home folder, the desktop starts the launcher from
# that entry (gio, the way a menu does), and `kisayol.sh --kaldir` takes the
# entry away again. Run inside
#   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
#     tasinabilir_testi.sh PAKET_KLASORU PENCERE_KAPAT
set -euo pipefail

paketler=${1:?paket klasörü gerekli}
kapat=${2:?pencere_kapat yolu gerekli}
bekleme_suresi=${BEKLEME_SURESI:-90}

t=$(mktemp -d /tmp/norel-tasinabilir-XXXXXX)
pid=""
temizle() {
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  rm -rf "$t"
}
trap temizle EXIT
hata() { echo "HATA: $*" >&2; exit 1; }
bekle() {  # açıklama, koşul…
  local aciklama=$1
  shift
  local son=$((SECONDS + bekleme_suresi))
  until "$@"; do
    ((SECONDS < son)) || hata "$bekleme_suresi saniyede olmadı: $aciklama"
    sleep 0.3
  done
}
kimlik=com.norelvivoze.launcher

# ------------------------------------------------------------ the archive
arsivler=("$paketler"/norelvivoze-*-linux-*.tar.gz)
((${#arsivler[@]} == 1)) && [[ -f ${arsivler[0]} ]] || hata "tek bir .tar.gz bekleniyordu: ${arsivler[*]}"
ust=$(tar tzf "${arsivler[0]}" | cut -d/ -f1 | sort -u)
[[ $ust == NorelVivoze ]] || hata "arşivin tek üst klasörü NorelVivoze olmalı: $ust"
yer="$t/Oyunlar \"yeni\" \$HOME \\ \`x\`"
mkdir -p "$yer"
tar xzf "${arsivler[0]}" -C "$yer"
oyun=$yer/NorelVivoze
for f in launcher kisayol.sh; do [[ -f $oyun/$f && -x $oyun/$f ]] || hata "$f yok ya da çalıştırılamaz"; done
[[ -f $oyun/lisans/OFL-Inter.txt && -f $oyun/lisans/OFL-Cinzel.txt && -f $oyun/lisans/copyright ]] || hata "lisanslar yok"
! readelf -S "$oyun/launcher" | grep -q '\.debug_info' || hata "launcher hata ayıklama bilgisi taşıyor"

# ------------------------------------------------------------ the entry for the current user
export HOME=$t/ev
unset XDG_DATA_HOME
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export RAZER_IVA=http://127.0.0.1:9 VADEZ_IRAZ=http://127.0.0.1:9/patch
if [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_CACHE_HOME
fi
uygulamalar=$HOME/.local/share/applications
mkdir -p "$uygulamalar"
printf '[Desktop Entry]\nType=Application\nName=Başka\nExec=true\n' > "$uygulamalar/baska.desktop"

# A folder whose path the entry cannot carry is refused with a message.
mkdir "$t/yuzde %u"
cp -a "$oyun" "$t/yuzde %u/"
if cikti=$("$t/yuzde %u/NorelVivoze/kisayol.sh" 2>&1); then hata "% içeren yol kabul edildi"; fi
grep -q "% işareti var" <<<"$cikti" || hata "beklenmeyen ileti: $cikti"
[[ ! -e $uygulamalar/$kimlik.desktop ]] || hata "reddedilen yol için girdi yazıldı"
# So is a folder whose name ends in a line break, beside a folder of the
# same name without it: the entry must not go to the other one.
mkdir "$t/satir" "$t/satir/NorelVivoze"$'\n'
cp -a "$oyun" "$t/satir/"
cp -a "$oyun/." "$t/satir/NorelVivoze"$'\n'/
if cikti=$("$t/satir/NorelVivoze"$'\n'/kisayol.sh 2>&1); then hata "satır sonuyla biten klasör kabul edildi"; fi
grep -q "satır sonu var" <<<"$cikti" || hata "beklenmeyen ileti: $cikti"
[[ ! -e $uygulamalar/$kimlik.desktop ]] || hata "satır sonuyla biten klasör için girdi yazıldı"

(cd "$t" && "$oyun/kisayol.sh")
giris=$uygulamalar/$kimlik.desktop
[[ -f $giris ]] || hata "masaüstü girdisi yazılmadı"
desktop-file-validate "$giris" || hata "girdi geçersiz"
grep '^Exec=\|^TryExec=' "$giris"
for simge in "$oyun"/masaustu/icons/hicolor/*/apps/$kimlik.png; do
  boyut=$(basename "$(dirname "$(dirname "$simge")")")
  cmp -s "$simge" "$HOME/.local/share/icons/hicolor/$boyut/apps/$kimlik.png" || hata "$boyut simgesi kurulmadı"
done
[[ $(ls "$HOME"/.local/share/icons/hicolor | wc -l) -ge 6 ]] || hata "simgeler eksik"

# The desktop starts the entry: the launcher of this folder opens its window
# with the class that the entry names.
gio launch "$giris" > "$t/cikti.txt" 2>&1 || hata "gio launch başarısız: $(cat "$t/cikti.txt")"
pencere=""
pencere_bul() {
  pencere=$(xdotool search --onlyvisible --name '^Norel Vivoze$' 2>/dev/null | head -1 || true)
  [[ -n $pencere ]]
}
bekle "girdiyle açılan pencere" pencere_bul
pid=$(xdotool getwindowpid "$pencere")
[[ $(readlink "/proc/$pid/exe") == "$oyun/launcher" ]] || hata "açılan program: $(readlink "/proc/$pid/exe")"
sinif=$(sed -n 's/^StartupWMClass=//p' "$giris")
[[ $(xprop -id "$pencere" WM_CLASS) == "WM_CLASS(STRING) = \"$sinif\", \"$sinif\"" ]] ||
  hata "WM_CLASS girdiyle uyuşmuyor: $(xprop -id "$pencere" WM_CLASS)"
echo "girdiyle açıldı: $(readlink "/proc/$pid/exe")"
"$kapat" "$pencere"
bitti() { ! kill -0 "$pid" 2>/dev/null; }
bekle "pencerenin kapanması" bitti
pid=""

# ------------------------------------------------------------ removal
(cd "$t" && "$oyun/kisayol.sh" --kaldir)
[[ ! -e $giris ]] || hata "girdi kaldırılmadı"
[[ -z $(find "$HOME/.local/share/icons" -name "$kimlik.png") ]] || hata "simgeler kaldırılmadı"
[[ -f $uygulamalar/baska.desktop ]] || hata "başka bir girdi silindi"
durum=0
"$oyun/kisayol.sh" --bilinmeyen 2>/dev/null || durum=$?
((durum == 2)) || hata "bilinmeyen seçenek: çıkış durumu $durum"
echo "TAMAM"
