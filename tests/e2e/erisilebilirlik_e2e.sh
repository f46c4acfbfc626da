#!/bin/bash
# What a screen reader gets from the real launcher window: its accessibility
# tree read over AT-SPI while the player signs in with the keyboard against
# the service simulator (the two-step account), up to the main screen. Run
# inside
#   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
#     erisilebilirlik_e2e.sh LAUNCHER HIZMET_BENZETICI PENCERE_KAPAT
# The session bus starts the accessibility bus on the first request; GTK and
# the web engine publish their trees on it unless NO_AT_BRIDGE says otherwise.
set -euo pipefail

kaynak=${1:?launcher yolu gerekli}
benzetici=${2:?hizmet_benzetici yolu gerekli}
kapat=${3:?pencere_kapat yolu gerekli}
bekleme_suresi=${BEKLEME_SURESI:-120}
agac="/usr/bin/python3 $(dirname "$0")/erisim_agaci.py"
unset NO_AT_BRIDGE GTK_A11Y

kok=$(mktemp -d /tmp/norel-erisim-XXXXXX)
pid="" benzetici_pid=""
hata() {
  echo "HATA: $*" >&2
  for c in "$kok"/cikti*.txt; do [[ -f $c ]] && sed "s|^|  $(basename "$c" .txt): |" "$c" >&2; done
  exit 1
}
source "$(dirname "$0")/../destek/bekle.sh"
sonunda_temizle "$kok" pid benzetici_pid
# Waits until the tree holds every expectation (see erisim_agaci.py).
agacta() { $agac "$pid" "$bekleme_suresi" "$@" || hata "erişilebilirlik ağacı beklenen gibi değil"; }

"$benzetici" --port 0 --port-dosyasi "$kok/port" --demo --ebeveyni-izle > "$kok/cikti_benzetici.txt" 2>&1 &
benzetici_pid=$!
bekle "benzeticinin portu" test -s "$kok/port"
adres=http://127.0.0.1:$(cat "$kok/port")
bekle "benzeticinin sağlığı" curl -sf -o /dev/null "$adres/_yonetim/saglik"

source "$(dirname "$0")/oyun_klasoru.sh"
oyun_klasoru_hazirla
export RAZER_IVA=$adres VADEZ_IRAZ=$adres/patch

(cd "$kok" && exec "$oyun/launcher") > "$kok/cikti.txt" 2>&1 &
pid=$!
pencere=""
pencere_bul() {
  pencere=$(xdotool search --onlyvisible --name '^Norel Vivoze$' 2>/dev/null | head -1 || true)
  [[ -n $pencere ]]
}
bekle "görünür pencere" pencere_bul
yaz() { xdotool windowfocus --sync "$pencere"; xdotool type --delay 40 "$1"; }
tus() { xdotool windowfocus --sync "$pencere"; xdotool key "$@"; }

# Sign-in screen: the form's controls with their Turkish names.
agacta "frame|Norel Vivoze" "document web|Norel Vivoze" \
  "entry|E-POSTA VEYA KULLANICI ADI|etkin" "password text|PAROLA|etkin" \
  "check box|Bu cihazı hatırla|etkin" "push button|GİRİŞ YAP|etkin" \
  "link|Parolamı unuttum" "link|Kayıt ol"

# The keyboard alone: the focus waits on the user name.
yaz iki
tus Tab
yaz iki12345
tus Return

# Two-step screen: one group named "6 haneli kod" holding six boxes, each
# named by its position.
agacta "panel|6 haneli kod|cocuk=entry*6" \
  "entry|Kod hanesi 1" "entry|Kod hanesi 2" "entry|Kod hanesi 3" \
  "entry|Kod hanesi 4" "entry|Kod hanesi 5" "entry|Kod hanesi 6" \
  "push button|DOĞRULA|etkin" "link|Kurtarma kodu kullan"
yaz 123456
tus Return

# Main screen after the update check: Play enabled, the progress bar full
# and saying what the footer says, the icon-only sign-out named.
agacta "push button|OYNA|etkin" \
  "progress bar|Güncelleme ilerlemesi|deger=100|metin=Oyun güncel — oynamaya hazır" \
  "push button|Çıkış yap|etkin" "push button|Dosyaları onar|etkin"

"$kapat" "$pencere" || hata "kapatma isteği gönderilemedi"
kod=0
wait "$pid" || kod=$?
pid=""
((kod == 0)) || hata "launcher $kod koduyla bitti"
echo "TAMAM"
