#!/bin/bash
# Links dropped onto the real launcher window from another program. Run inside
#   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- birakma_e2e.sh LAUNCHER SURUKLE.py [SCREENSHOT.png]
# SURUKLE.py is the drag source (surukle.py). Two drops, each with the real
# pointer (button down on the source, moved across, released over the page):
# a page on a loopback web server and a local HTML file. Both pages try the
# bridge the moment they load — sign out (which deletes the device file), and
# the raw message channel — and report every outcome back to the server.
# After each drop the same drag goes to the helper's own drop window, which
# proves the drag itself works on this display. Then: no foreign page loaded
# or reported, the planted device file is still there, the window still shows
# the launcher's sign-in screen, and its own link still reaches the opener.
set -euo pipefail

kaynak=${1:?launcher yolu gerekli}
surukle=${2:?surukle.py yolu gerekli}
ekran_kaydi=${3:-}
bekleme_suresi=${BEKLEME_SURESI:-60}
kok=$(mktemp -d /tmp/norel-birakma-XXXXXX)
pid="" sunucu="" yardimci=""
hata() {
  echo "HATA: $*" >&2
  for f in cikti.txt istekler.txt surukleme.txt; do [[ -f $kok/$f ]] && sed "s|^|  $f: |" "$kok/$f" >&2; done
  [[ -n $ekran_kaydi && -s ${ekran:-} ]] && cp "$ekran" "$ekran_kaydi"
  exit 1
}
source "$(dirname "$0")/../destek/bekle.sh"
sonunda_temizle "$kok" yardimci sunucu pid

source "$(dirname "$0")/oyun_klasoru.sh"
oyun_klasoru_hazirla
adres_kaydedici_kur

# ---------------------------------------------------------------- loopback web server
# Records every request line; serves the foreign page at /yabanci.html.
python3 - "$kok/istekler.txt" "$kok/port" "$kok/yabanci.html" <<'SUNUCU' &
import http.server, os, sys
kayit, port_dosyasi, sayfa = sys.argv[1:4]
class Isleyici(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(kayit, "a") as f: f.write(self.requestline + "\n")
        govde = open(sayfa, "rb").read() if self.path == "/yabanci.html" else b""
        self.send_response(200 if govde else 204)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(govde)))
        self.end_headers()
        self.wfile.write(govde)
    def log_message(self, *_): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Isleyici)
with open(port_dosyasi + ".yeni", "w") as f: f.write(str(s.server_address[1]))
os.rename(port_dosyasi + ".yeni", port_dosyasi)
s.serve_forever()
SUNUCU
sunucu=$!
bekle "sunucunun portu" test -s "$kok/port"
web=http://127.0.0.1:$(cat "$kok/port")
export RAZER_IVA=$web VADEZ_IRAZ=$web/patch

# A page that, wherever it opens, reports what it can reach to the server.
yabanci_sayfa() {
  cat <<SAYFA
<!doctype html><html><head><meta charset="utf-8"><title>Yabancı</title></head>
<body style="margin:0;background:#00ff00;height:100vh">
<script>
const bildir = (ne) => { new Image().src = '$web/rapor?$1+' + encodeURIComponent(ne); };
bildir('yuklendi ' + location.href);
bildir('kopru ' + typeof window.kopru);
try {
  window.kopru.invoke('cikis_yap', {}).then(() => bildir('cikis_yap yanitlandi'), (e) => bildir('cikis_yap reddedildi ' + e.message));
} catch (e) { bildir('kopru yok ' + e.message); }
try {
  window.webkit.messageHandlers.norelKopru.postMessage(['cagir', 'cikis_yap', '{}'])
    .then(() => bildir('kanal yanitladi'), (e) => bildir('kanal reddetti ' + e.message));
} catch (e) { bildir('kanal yok ' + e.message); }
</script></body></html>
SAYFA
}
yabanci_sayfa uzak > "$kok/yabanci.html"
yabanci_sayfa yerel > "$kok/yerel.html"

# A device file to lose: signing out through a foreign page would delete it.
cihaz=$XDG_CONFIG_HOME/ZiverEvorovez/cihaz.bin
mkdir -p "$(dirname "$cihaz")"
head -c 96 /dev/urandom > "$cihaz"
cp "$cihaz" "$kok/cihaz.yedek"

# ---------------------------------------------------------------- launcher
(cd "$kok" && exec "$oyun/launcher") > "$kok/cikti.txt" 2>&1 &
pid=$!
pencere=""
pencere_bul() { pencere=$(xdotool search --onlyvisible --name '^Norel Vivoze$' 2>/dev/null | head -1 || true); [[ -n $pencere ]]; }
bekle "launcher penceresi" pencere_bul
konum() { xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ { gsub(/ /, "", $2); x = $2 } /Absolute upper-left Y/ { gsub(/ /, "", $2); print x, $2 }'; }
read -r px py <<<"$(konum "$pencere")"
alan="1000x620+$px+$py"
ekran=$kok/ekran.png
ekran_al() { import -window root -crop "$alan" +repage "$ekran" 2>/dev/null && [[ -s $ekran ]]; }
piksel() { convert "$ekran" -crop "1x1+$1+$2" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:; }
kirmizi_mi() { local r g b; read -r r g b <<<"$(piksel "$1" "$2")"; ((r > 120 && r > 2 * g && r > 2 * b)); }
# The stored device cannot sign in (its key is noise), so the page settles
# on the sign-in screen with "Kayıtlı cihaz yok." above its wide red button.
giris_ekrani() { ekran_al && kirmizi_mi 90 515 && kirmizi_mi 380 515; }
bekle "giriş ekranı" giris_ekrani
echo "launcher: pencere $pencere, alan $alan"

# ---------------------------------------------------------------- drag source
gunluk=$kok/surukleme.txt
: > "$gunluk"
echo "about:blank" > "$kok/adres"
"$surukle" "$kok/adres" "$gunluk" > "$kok/cikti_surukle.txt" 2>&1 &
yardimci=$!
bekle "sürükleme penceresi" grep -qx hazir "$gunluk"
kaynak_pencere=$(xdotool search --onlyvisible --name '^surukle-kaynak$' | head -1)
hedef_pencere=$(xdotool search --onlyvisible --name '^surukle-hedef$' | head -1)
read -r kx ky <<<"$(konum "$kaynak_pencere")"
read -r hx hy <<<"$(konum "$hedef_pencere")"

# Presses on (x1,y1), moves in small steps to (x2,y2), pauses over it so the
# target sees the drag, and releases.
surukle_birak() {
  local x1=$1 y1=$2 x2=$3 y2=$4 i
  xdotool mousemove --sync "$x1" "$y1" mousedown 1
  for i in $(seq 1 24); do
    xdotool mousemove --sync $((x1 + (x2 - x1) * i / 24)) $((y1 + (y2 - y1) * i / 24))
    sleep 0.04
  done
  xdotool mousemove --sync $((x2 + 3)) $((y2 + 3))
  sleep 0.3
  xdotool mousemove --sync "$x2" "$y2"
  sleep 0.3
  xdotool mouseup 1
}
satir_sayisi() { wc -l < "$gunluk"; }
bitti_sayisi() { grep -c '^bitti$' "$gunluk" || true; }
rapor_var() { grep -q " /rapor?" "$kok/istekler.txt" 2>/dev/null; }

for tur in uzak yerel; do
  if [[ $tur == uzak ]]; then adres=$web/yabanci.html; else adres=file://$kok/yerel.html; fi
  echo "$adres" > "$kok/adres"
  once=$(satir_sayisi)
  bitenler=$(bitti_sayisi)
  # Onto the right-hand pane of the sign-in screen: no input field there.
  surukle_birak $((kx + 60)) $((ky + 40)) $((px + 750)) $((py + 300))
  bekle "sürüklemenin bitmesi ($tur)" test "$(bitti_sayisi)" -gt "$bitenler"
  sed -n "$((once + 1)),\$p" "$gunluk" | sed "s/^/  $tur, launcher: /"
  sed -n "$((once + 1)),\$p" "$gunluk" | grep -qx basladi || hata "sürükleme başlamadı ($tur)"
  # The launcher never even asks for what is dragged.
  if sed -n "$((once + 1)),\$p" "$gunluk" | grep -q '^veri '; then hata "launcher sürüklenen adresi istedi ($tur)"; fi

  # The same drag onto the helper's own window is taken: drags work here.
  once=$(satir_sayisi)
  bitenler=$(bitti_sayisi)
  surukle_birak $((kx + 60)) $((ky + 40)) $((hx + 60)) $((hy + 40))
  bekle "denetim bırakması ($tur)" grep -qxF "alindi $adres" "$gunluk"
  bekle "denetim sürüklemesinin bitmesi ($tur)" test "$(bitti_sayisi)" -gt "$bitenler"
  echo "  $tur, denetim: $(sed -n "$((once + 1)),\$p" "$gunluk" | tr '\n' ' ')"
done

# A foreign page, had it opened, reports at once; give it a few seconds.
son=$((SECONDS + 4))
while ((SECONDS < son)); do
  rapor_var && hata "yabancı sayfa açıldı: $(grep ' /rapor?' "$kok/istekler.txt")"
  sleep 0.2
done
if grep -q "GET /yabanci.html" "$kok/istekler.txt" 2>/dev/null; then hata "yabancı sayfa istendi"; fi
[[ -f $cihaz ]] || hata "cihaz.bin silindi"
cmp -s "$cihaz" "$kok/cihaz.yedek" || hata "cihaz.bin değişti"

# The window still shows the launcher's sign-in screen with no trace of the
# foreign page's green, and its own link still works through the bridge.
giris_ekrani || hata "pencere giriş ekranını göstermiyor"
yesil=$(convert "$ekran" -fill black -fuzz 10% +opaque '#00ff00' -format '%[fx:int(1000*mean)]' info:)
((yesil == 0)) || hata "pencerede yabancı sayfanın yeşili var ($yesil/1000)"
[[ -n $ekran_kaydi ]] && cp "$ekran" "$ekran_kaydi"
xdotool mousemove --sync --window "$pencere" 282 572 click 1
bekle "Kayıt ol bağlantısının açılması" grep -qx "https://norelvivoze.com/" "$kayit"
if grep -q "CONSOLE.*ERROR\|CONSOLE.*error" "$kok/cikti.txt"; then hata "sayfada hata"; fi
echo "TAMAM"
