#!/bin/bash
# The Debian package as a player gets it: unpacked into a temporary root, its
# `norelvivoze` started with a fresh home folder against the service
# simulator. Run inside
#   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
#     kurulum_testi.sh PAKET_KLASORU HIZMET_BENZETICI PENCERE_KAPAT
# Checked: the player's game folder is made (owner-only, the launcher copied
# there) and the launcher runs from it; the window has its title, icon and the
# WM_CLASS that the desktop entry names; after signing in, the game's files
# land in that folder and nowhere in the installed tree; a second start
# reuses the folder untouched.
set -euo pipefail

paketler=${1:?paket klasörü gerekli}
benzetici=${2:?hizmet_benzetici yolu gerekli}
kapat=${3:?pencere_kapat yolu gerekli}
bekleme_suresi=${BEKLEME_SURESI:-90}

t=$(mktemp -d /tmp/norel-kurulum-XXXXXX)
pid="" benzetici_pid=""
hata() {
  echo "HATA: $*" >&2
  for c in "$t"/cikti*.txt; do [[ -f $c ]] && sed "s|^|  $(basename "$c" .txt): |" "$c" >&2; done
  exit 1
}
source "$(dirname "$0")/../destek/bekle.sh"
sonunda_temizle "$t" pid benzetici_pid

# ------------------------------------------------------------ the package, unpacked
debler=("$paketler"/norelvivoze_*.deb)
((${#debler[@]} == 1)) && [[ -f ${debler[0]} ]] || hata "tek bir .deb bekleniyordu: ${debler[*]}"
deb=${debler[0]}
surum=$(dpkg-deb -f "$deb" Version)
kok=$t/kok
dpkg -x "$deb" "$kok"
komut=$kok/usr/bin/norelvivoze
kurulu=$(find "$kok/usr" -path '*/norelvivoze/launcher' -type f)
[[ -x $komut && -n $kurulu ]] || hata "pakette norelvivoze ya da launcher yok"
giris=$kok/usr/share/applications/com.norelvivoze.launcher.desktop
sinif=$(sed -n 's/^StartupWMClass=//p' "$giris")
[[ $sinif.desktop == "$(basename "$giris")" ]] || hata "StartupWMClass ($sinif) girdinin adıyla uyuşmuyor"
# Whatever changes in the installed tree from here on is newer than this mark.
find "$t/kok" -exec touch -h -d '-2 minutes' {} +
touch -d '-1 minute' "$t/baslangic"

# ------------------------------------------------------------ simulator, home folder
"$benzetici" --port 0 --port-dosyasi "$t/port" --demo --ebeveyni-izle > "$t/cikti_benzetici.txt" 2>&1 &
benzetici_pid=$!
bekle "benzeticinin portu" test -s "$t/port"
adres=http://127.0.0.1:$(cat "$t/port")
export RAZER_IVA=$adres VADEZ_IRAZ=$adres/patch
export HOME=$t/ev XDG_CONFIG_HOME=$t/ev/.config XDG_DATA_HOME=$t/ev/.local/share XDG_CACHE_HOME=$t/ev/.cache
if [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
fi
oyun=$XDG_DATA_HOME/ZiverEvorovez/NorelVivoze

# ------------------------------------------------------------ window helpers
pencere="" calistirma=0
pencere_bul() {
  pencere=$(xdotool search --onlyvisible --name '^Norel Vivoze$' 2>/dev/null | head -1 || true)
  [[ -n $pencere ]]
}
baslat() {
  calistirma=$((calistirma + 1))
  (cd "$t" && exec "$komut") > "$t/cikti$calistirma.txt" 2>&1 &
  pid=$!
  bekle "görünür pencere" pencere_bul
  [[ $(readlink "/proc/$pid/exe") == "$oyun/launcher" ]] ||
    hata "launcher oyuncunun klasöründen çalışmıyor: $(readlink "/proc/$pid/exe")"
}
kapat_ve_bekle() {
  "$kapat" "$pencere"
  local durum=0
  wait "$pid" || durum=$?
  pid=""
  ((durum == 0)) || hata "pencere kapanınca çıkış durumu $durum"
}

# ------------------------------------------------------------ first start
baslat
echo "ilk çalıştırma: pencere $pencere, oyun klasörü $oyun"
[[ $(stat -c %a "$oyun") == 700 ]] || hata "oyun klasörü yalnız sahibine açık değil: $(stat -c %a "$oyun")"
[[ -f $oyun/launcher && ! -L $oyun/launcher ]] || hata "launcher kopyalanmadı"
cmp -s "$kurulu" "$oyun/launcher" || hata "kopya kurulu launcher ile aynı değil"
[[ $(cat "$oyun/kurulum.surum") == "$surum" ]] || hata "kurulum.surum paketin sürümü ($surum) değil"

[[ $(xdotool getwindowname "$pencere") == "Norel Vivoze" ]] || hata "başlık yanlış"
wm_sinifi=$(xprop -id "$pencere" WM_CLASS)
echo "$wm_sinifi"
[[ $wm_sinifi == "WM_CLASS(STRING) = \"$sinif\", \"$sinif\"" ]] || hata "WM_CLASS masaüstü girdisiyle uyuşmuyor"
grep -q "Icon (32 x 32)" < <(xprop -id "$pencere" _NET_WM_ICON) || hata "32x32 pencere simgesi yok"
simge=$(sed -n 's/^Icon=//p' "$giris")
[[ -f $kok/usr/share/icons/hicolor/32x32/apps/$simge.png ]] || hata "girdinin simgesi ($simge) kurulmadı"

# Sign in with the demo account once the form shows (its red button); the
# update check then brings the game's files into the player's folder.
ekran=$t/ekran.png
kirmizi_dugme() {
  local bilgi x y r g b
  bilgi=$(xwininfo -id "$pencere")
  x=$(awk -F: '/Absolute upper-left X/ { gsub(/ /, "", $2); print $2 }' <<<"$bilgi")
  y=$(awk -F: '/Absolute upper-left Y/ { gsub(/ /, "", $2); print $2 }' <<<"$bilgi")
  import -window root -crop "1000x620+$x+$y" +repage "$ekran" 2>/dev/null && [[ -s $ekran ]] || return 1
  read -r r g b < <(convert "$ekran" -crop "1x1+80+490" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
  ((r > 120 && r > 2 * g && r > 2 * b))
}
bekle "giriş formu" kirmizi_dugme
xdotool mousemove --sync --window "$pencere" 230 297 click 1
xdotool type --delay 20 "demo"
xdotool mousemove --sync --window "$pencere" 230 385 click 1
xdotool type --delay 20 "demo1234"
xdotool key Return
oyun_dosyasi_geldi() { [[ -f $oyun/surum.txt && -f $oyun/norel_dogrulama.json ]]; }
bekle "oyun dosyaları oyuncunun klasöründe" oyun_dosyasi_geldi
[[ $(cat "$oyun/surum.txt") == "Norel Vivoze 1.0.8" ]] || hata "indirilen dosya yanlış"
echo "oyun dosyaları: $(cd "$oyun" && find . -type f | sort | tr '\n' ' ')"
kapat_ve_bekle

# ------------------------------------------------------------ second start
once=$(stat -c '%i %Y' "$oyun/launcher" "$oyun/kurulum.surum")
# Without XDG_DATA_HOME the command finds the same folder by the default.
unset XDG_DATA_HOME
baslat
echo "ikinci çalıştırma: pencere $pencere"
[[ $(stat -c '%i %Y' "$oyun/launcher" "$oyun/kurulum.surum") == "$once" ]] || hata "ikinci çalıştırma kopyaya dokundu"
kapat_ve_bekle

# ------------------------------------------------------------ nothing outside the player's folders
degisen=$(find "$kok" -newer "$t/baslangic")
[[ -z $degisen ]] || hata "kurulu ağaçta değişen: $degisen"
[[ $(find "$t" -name surum.txt -o -name norel_dogrulama.json | sort) == "$(printf '%s\n' "$oyun/norel_dogrulama.json" "$oyun/surum.txt")" ]] ||
  hata "oyun dosyaları oyuncunun klasörü dışında: $(find "$t" -name surum.txt -o -name norel_dogrulama.json)"
echo "TAMAM"
