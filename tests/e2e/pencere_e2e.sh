#!/bin/bash
# The real launcher in a real window. Run inside
#   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- pencere_e2e.sh LAUNCHER CLOSER [SCREENSHOT.png]
# CLOSER is the pencere_kapat helper (sends WM_DELETE_WINDOW).
# The executable is copied alone into an empty game folder and started with
# its home folders pointed at a temporary place; the checks wait for the
# window and the page rather than for fixed times (CTest's timeout bounds
# the whole run).
set -euo pipefail

kaynak=${1:?launcher yolu gerekli}
kapat=${2:?pencere_kapat yolu gerekli}
ekran_kaydi=${3:-}
kok=$(mktemp -d /tmp/norel-e2e-XXXXXX)
pid=""
sunucu=""
temizle() {
  [[ -n $sunucu ]] && kill "$sunucu" 2>/dev/null || true
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$kok"
}
trap temizle EXIT
hata() { echo "HATA: $*" >&2; [[ -f $kok/cikti.txt ]] && sed 's/^/  launcher: /' "$kok/cikti.txt" >&2; exit 1; }

source "$(dirname "$0")/oyun_klasoru.sh"
oyun_klasoru_hazirla
# A loopback service that records each request line and never answers, so a
# sign-in stays in flight for as long as the test likes.
python3 - "$kok/istekler.txt" "$kok/port" <<'SUNUCU' &
import socket, sys, threading
kayit, port_dosyasi = sys.argv[1], sys.argv[2]
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(16)
with open(port_dosyasi + ".yeni", "w") as f: f.write(str(s.getsockname()[1]))
import os; os.rename(port_dosyasi + ".yeni", port_dosyasi)
baglantilar = []
while True:
    b, _ = s.accept(); baglantilar.append(b)
    satir = b.recv(65536).split(b"\r\n", 1)[0].decode("latin-1")
    with open(kayit, "a") as f: f.write(satir + "\n")
SUNUCU
sunucu=$!
until [[ -s $kok/port ]]; do sleep 0.1; done
export RAZER_IVA=http://127.0.0.1:$(cat "$kok/port") VADEZ_IRAZ=http://127.0.0.1:$(cat "$kok/port")/patch

# A desktop handler for web addresses that records what it is asked to open.
adres_kaydedici_kur

(cd "$kok" && exec "$oyun/launcher") > "$kok/cikti.txt" 2>&1 &
pid=$!

pencere=""
until [[ -n $pencere ]]; do
  kill -0 "$pid" 2>/dev/null || hata "launcher erken sona erdi"
  pencere=$(xdotool search --onlyvisible --name '^Norel Vivoze$' 2>/dev/null | head -1 || true)
  [[ -n $pencere ]] || sleep 0.2
done
echo "pencere: $pencere"

# Title, inner size, centred on the screen.
[[ $(xdotool getwindowname "$pencere") == "Norel Vivoze" ]] || hata "başlık yanlış"
bilgi=$(xwininfo -id "$pencere")
deger() { awk -F: -v k="$1" '$1 ~ k { gsub(/ /, "", $2); print $2 }' <<<"$bilgi"; }
genislik=$(deger "Width") yukseklik=$(deger "Height") x=$(deger "Absolute upper-left X") y=$(deger "Absolute upper-left Y")
echo "geometri: ${genislik}x${yukseklik}+${x}+${y}"
[[ $genislik == 1000 && $yukseklik == 620 ]] || hata "iç boyut ${genislik}x${yukseklik}, beklenen 1000x620"
kok_bilgi=$(xwininfo -root)
ekran_g=$(awk -F: '$1 ~ /Width/ { gsub(/ /, "", $2); print $2 }' <<<"$kok_bilgi")
ekran_y=$(awk -F: '$1 ~ /Height/ { gsub(/ /, "", $2); print $2 }' <<<"$kok_bilgi")
(( x == (ekran_g - 1000) / 2 && y == (ekran_y - 620) / 2 )) || hata "pencere ortada değil: +$x+$y, ekran ${ekran_g}x${ekran_y}"

# Not resizable: the size hints pin the minimum and the maximum to the size.
ipuclari=$(xprop -id "$pencere" WM_NORMAL_HINTS)
echo "$ipuclari"
grep -q "minimum size: 1000 by 620" <<<"$ipuclari" || hata "en küçük boyut 1000x620 değil"
grep -q "maximum size: 1000 by 620" <<<"$ipuclari" || hata "en büyük boyut 1000x620 değil"

# The 32 x 32 window icon.
simge=$(xprop -id "$pencere" _NET_WM_ICON | head -c 200)
grep -q "Icon (32 x 32)" < <(xprop -id "$pencere" _NET_WM_ICON) || hata "32x32 pencere simgesi yok: $simge"

# The page really renders: wait until the window's area shows many colours
# and a clear spread (a blank web view is one flat colour).
ekran=$kok/ekran.png
alan="1000x620+$x+$y"
while :; do
  kill -0 "$pid" 2>/dev/null || hata "launcher sona erdi"
  import -window root -crop "$alan" +repage "$ekran" 2>/dev/null || true
  if [[ -s $ekran ]]; then
    renk=$(identify -format '%k' "$ekran")
    sapma=$(convert "$ekran" -colorspace Gray -format '%[fx:int(1000*standard_deviation)]' info:)
    ort=$(convert "$ekran" -colorspace Gray -format '%[fx:int(1000*mean)]' info:)
    (( renk > 200 && sapma > 5 && ort > 2 && ort < 990 )) && break
  fi
  sleep 0.3
done
echo "sayfa çizildi: $renk renk, sapma $sapma/1000, ortalama $ort/1000"
[[ -n $ekran_kaydi ]] && cp "$ekran" "$ekran_kaydi"
# The page's own flow reaches the sign-in form (no device file in the fresh
# home folder): its wide red button sits in the left column.
piksel() { convert "$1" -crop "1x1+$2+$3" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:; }
until read -r k y m <<<"$(piksel "$ekran" 80 490)" && (( k > 120 && k > 2 * y && k > 2 * m )); do
  kill -0 "$pid" 2>/dev/null || hata "launcher sona erdi"
  sleep 0.3
  import -window root -crop "$alan" +repage "$ekran" 2>/dev/null || true
done
echo "giriş ekranı: düğme rengi $k $y $m"
[[ -n $ekran_kaydi ]] && cp "$ekran" "$ekran_kaydi"

# Its "Kayıt ol" link goes through the URL opener to the desktop's handler;
# no second window opens.
xdotool mousemove --sync --window "$pencere" 282 545 click 1
until [[ -s $kayit ]]; do
  kill -0 "$pid" 2>/dev/null || hata "launcher sona erdi"
  sleep 0.2
done
echo "açılan: $(cat "$kayit")"
grep -qx "https://norelvivoze.com/" "$kayit" || hata "beklenmeyen adres: $(cat "$kayit")"
grep -q "CONSOLE.*ERROR\|CONSOLE.*error" "$kok/cikti.txt" && hata "sayfada hata"
pencereler=$(xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l)
(( pencereler == 1 )) || hata "görünür pencere sayısı $pencereler"
kill -0 "$pid" 2>/dev/null || hata "launcher sona erdi"

# A sign-in in flight (the service never answers), then the window is
# closed: the process ends at once with status 0, abandoning the command.
xdotool mousemove --sync --window "$pencere" 230 297 click 1
xdotool type --delay 20 "oyuncu"
xdotool mousemove --sync --window "$pencere" 230 385 click 1
xdotool type --delay 20 "parola"
xdotool key Return
until grep -q "^POST /api/launcher/" "$kok/istekler.txt" 2>/dev/null; do
  kill -0 "$pid" 2>/dev/null || hata "launcher sona erdi"
  sleep 0.2
done
echo "giriş isteği yolda: $(cat "$kok/istekler.txt")"
"$kapat" "$pencere"
durum=0
wait "$pid" || durum=$?
pid=""
(( durum == 0 )) || hata "pencere kapanınca çıkış durumu $durum"
echo "TAMAM"
