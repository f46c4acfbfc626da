#!/bin/bash
# Signing in through the real launcher window against the service simulator.
# Run inside
#   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
#     giris_e2e.sh MOD LAUNCHER HIZMET_BENZETICI [EKRAN_KLASORU]
# MOD:
#   hatirla   type the demo account into the form, reach the main screen with
#             the device remembered; close; start again and sign in silently
#             with the remembered device; close.
#   iki_adim  the two-step account: type the password, then the six-digit
#             code on the two-step screen, reach the main screen; start again:
#             the device sign-in replaces the stored key.
# The launcher is copied alone into an empty game folder; its home folders
# point at a temporary place; the service is the simulator on 127.0.0.1.
# Every wait polls with a bound (BEKLEME_SURESI seconds); CTest's timeout
# bounds the whole run. What is checked: the requests the simulator
# received, the files on disk, and screenshots of the window.
set -euo pipefail

mod=${1:?mod gerekli: hatirla ya da iki_adim}
kaynak=${2:?launcher yolu gerekli}
benzetici=${3:?hizmet_benzetici yolu gerekli}
ekran_klasoru=${4:-}
bekleme_suresi=${BEKLEME_SURESI:-120}
kapat=$(dirname "$(readlink -f "$0")")/giris_kapat.py

kok=$(mktemp -d /tmp/norel-giris-XXXXXX)
pid="" benzetici_pid=""
temizle() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [[ -n $benzetici_pid ]] && kill -0 "$benzetici_pid" 2>/dev/null; then
    kill "$benzetici_pid" 2>/dev/null || true; wait "$benzetici_pid" 2>/dev/null || true
  fi
  rm -rf "$kok"
}
trap temizle EXIT
hata() {
  echo "HATA: $*" >&2
  for c in "$kok"/cikti*.txt; do [[ -f $c ]] && sed "s|^|  $(basename "$c" .txt): |" "$c" >&2; done
  if [[ -n ${adres:-} ]]; then
    echo "  hizmetin aldığı istekler:" >&2
    curl -s "$adres/_yonetim/istekler" | jq -c '.[] | [.yontem, .yol, .govde, .yanit_kodu]' >&2 || true
  fi
  [[ -n $ekran_klasoru && -s ${ekran:-} ]] && cp "$ekran" "$ekran_klasoru/giris_hata_$mod.png"
  exit 1
}

# Polls a condition (a shell command) until it holds, at most
# BEKLEME_SURESI seconds; the launcher must stay alive meanwhile.
bekle() {
  local aciklama=$1
  shift
  local son=$((SECONDS + bekleme_suresi))
  until "$@"; do
    [[ -z $pid ]] || kill -0 "$pid" 2>/dev/null || hata "launcher sona erdi ($aciklama beklenirken)"
    ((SECONDS < son)) || hata "$bekleme_suresi saniyede olmadı: $aciklama"
    sleep 0.3
  done
}

# ---------------------------------------------------------------- simulator
"$benzetici" --port 0 --port-dosyasi "$kok/port" --demo --ebeveyni-izle > "$kok/cikti_benzetici.txt" 2>&1 &
benzetici_pid=$!
bekle "benzeticinin portu" test -s "$kok/port"
adres=http://127.0.0.1:$(cat "$kok/port")
bekle "benzeticinin sağlığı" curl -sf -o /dev/null "$adres/_yonetim/saglik"
istekler() { curl -sf "$adres/_yonetim/istekler"; }
# The account requests (method, path, body) in the order received.
api_istekleri() { istekler | jq -c '[.[] | select(.yol | startswith("/api/launcher/")) | {yontem, yol, govde, yanit_govdesi}]'; }
istek_var() { istekler | jq -e --arg y "$1" --arg p "$2" 'any(.[]; .yontem == $y and .yol == $p)' > /dev/null; }
istekleri_sil() { curl -sf -X DELETE -o /dev/null "$adres/_yonetim/istekler"; }

# ---------------------------------------------------------------- game folder, home folders
oyun=$kok/oyun
mkdir -p "$oyun" "$kok/ev"
cp "$kaynak" "$oyun/launcher"
[[ $(ls -A "$oyun") == launcher ]] || hata "oyun klasöründe yalnız launcher olmalı"
export HOME=$kok/ev XDG_CONFIG_HOME=$kok/ev/.config XDG_DATA_HOME=$kok/ev/.local/share XDG_CACHE_HOME=$kok/ev/.cache
export NOREL_TEST_KONSOL=1
export RAZER_IVA=$adres VADEZ_IRAZ=$adres/patch
cihaz_dosyasi=$XDG_CONFIG_HOME/ZiverEvorovez/cihaz.bin

# ---------------------------------------------------------------- window helpers
pencere="" alan="" ekran=$kok/ekran.png calistirma=0
baslat() {
  calistirma=$((calistirma + 1))
  (cd "$kok" && exec "$oyun/launcher") > "$kok/cikti$calistirma.txt" 2>&1 &
  pid=$!
  pencere=""
  bekle "görünür pencere" pencere_bul
  local bilgi x y
  bilgi=$(xwininfo -id "$pencere")
  x=$(awk -F: '/Absolute upper-left X/ { gsub(/ /, "", $2); print $2 }' <<<"$bilgi")
  y=$(awk -F: '/Absolute upper-left Y/ { gsub(/ /, "", $2); print $2 }' <<<"$bilgi")
  alan="1000x620+$x+$y"
  echo "çalıştırma $calistirma: pencere $pencere, alan $alan"
}
pencere_bul() {
  pencere=$(xdotool search --onlyvisible --name '^Norel Vivoze$' 2>/dev/null | head -1 || true)
  [[ -n $pencere ]]
}
ekran_al() { import -window root -crop "$alan" +repage "$ekran" 2>/dev/null && [[ -s $ekran ]]; }
kaydet() { [[ -z $ekran_klasoru ]] || cp "$ekran" "$ekran_klasoru/giris_${mod}_$1.png"; }
# One pixel of the last screenshot as "R G B" (0..255).
piksel() { convert "$ekran" -crop "1x1+$1+$2" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:; }
# A reddish pixel: red clearly above green and blue.
kirmizi_mi() { local r g b; read -r r g b <<<"$(piksel "$1" "$2")"; ((r > 120 && r > 2 * g && r > 2 * b)); }
