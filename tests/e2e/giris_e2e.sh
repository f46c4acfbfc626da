#!/bin/bash
# Signing in through the real launcher window against the service simulator.
# Run inside
#   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
#     giris_e2e.sh MOD LAUNCHER HIZMET_BENZETICI PENCERE_KAPAT [EKRAN_KLASORU [ISTEMCI [WINE_ONEKI]]]
# MOD:
#   hatirla   type the demo account into the form, reach the main screen with
#             the device remembered; close; start again and sign in silently
#             with the remembered device; close.
#   iki_adim  the two-step account: type the password, then the six-digit
#             code on the two-step screen, reach the main screen; start again:
#             the device sign-in replaces the stored key.
#   oyna      sign in, press Play: a stand-in client (ISTEMCI, copied in as
#             the game client) starts with a fresh token; the launcher closes
#             and starts again while the client runs: Play stays off until
#             the client ends. A Windows stand-in (a PE file) runs through
#             Wine in the launcher's own prefix, a hard-linked copy of the
#             set-up prefix WINE_ONEKI; its Wine server ends with the run.
# The launcher is copied alone into an empty game folder; its home folders
# point at a temporary place; the service is the simulator on 127.0.0.1.
# Every wait polls with a bound (BEKLEME_SURESI seconds); CTest's timeout
# bounds the whole run. What is checked: the requests the simulator
# received, the files on disk, and screenshots of the window.
set -euo pipefail

mod=${1:?mod gerekli: hatirla ya da iki_adim}
kaynak=${2:?launcher yolu gerekli}
benzetici=${3:?hizmet_benzetici yolu gerekli}
kapat=${4:?pencere_kapat yolu gerekli}
ekran_klasoru=${5:-}
istemci=${6:-}
wine_oneki=${7:-}
bekleme_suresi=${BEKLEME_SURESI:-120}

kok=$(mktemp -d /tmp/norel-giris-XXXXXX)
pid="" benzetici_pid="" istemci_pid="" wine_onek_kopyasi=""
temizle() {
  [[ -z $wine_onek_kopyasi ]] || WINEPREFIX=$wine_onek_kopyasi wineserver -k 2>/dev/null || true
  durdur "$pid"
  [[ -z $istemci_pid ]] || kill "$istemci_pid" 2>/dev/null || true
  durdur "$benzetici_pid"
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

source "$(dirname "$0")/../destek/bekle.sh"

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
source "$(dirname "$0")/oyun_klasoru.sh"
oyun_klasoru_hazirla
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
giris_ekrani() { ekran_al && kirmizi_mi 90 490 && kirmizi_mi 380 490; }
# The main screen with Play enabled (its red button), the sign-in button gone:
# the update check has finished and the server reads open.
ana_ekran() { ekran_al && kirmizi_mi 790 568 && kirmizi_mi 960 568 && ! kirmizi_mi 90 490; }

# The two-step card: its red submit button in the middle of the window,
# nothing red where the sign-in button was.
iki_adim_ekrani() { ekran_al && kirmizi_mi 350 373 && kirmizi_mi 650 373 && ! kirmizi_mi 90 490; }

# The main screen after its update check (the bar full, the first
# announcement's colour at its border) with Play off.
oyna_kapali() {
  ekran_al && ! kirmizi_mi 790 568 && ! kirmizi_mi 960 568 && ! kirmizi_mi 90 490 &&
    [[ $(piksel 23 150) == "79 195 247" ]] && read -r r g b <<<"$(piksel 700 580)" && ((r > 180 && g > 140 && b < 170 && b > 60))
}

# The status line above the progress bar, cut from the last screenshot:
# its text only, inside the place of the focus ring, which the page draws
# when it moves the focus there before any input and not after a click.
durum_satiri() { convert "$ekran" -crop 590x16+24+554 +repage "$1"; }
satir_farki() {
  durum_satiri "$kok/satir.png"
  compare -metric AE "$kok/satir.png" "$1" null: 2>&1 || true
}
# The sign-in form below the password: the remember box, the error box's
# place, the button and the sign-up line.
# The form's lower part, scaled down to blocks of 10 × 10 pixels: a message
# line changes whole blocks, while the glyph edges of the same button text,
# which the web view may anti-alias a little differently from one start to
# the next, average out.
form_alti() { convert "$ekran" -crop 360x140+50+420 +repage -scale 10% "$1"; }
# The sign-in form as it stays: the page may show its first frame before
# its fonts have come in, and a reference taken then never matches again.
# It is taken once two screenshots half a second apart agree.
form_alti_oturdu() {
  form_alti "$kok/onceki_form_alti.png"
  sleep 0.5
  ekran_al && giris_ekrani || return 1
  form_alti "$kok/ilk_form_alti.png"
  [[ $(compare -fuzz 10% -metric AE "$kok/ilk_form_alti.png" "$kok/onceki_form_alti.png" null: 2>&1 || true) == 0 ]]
}
form_alti_ayni() {
  ekran_al && giris_ekrani || return 1
  form_alti "$kok/form_alti.png"
  [[ $(compare -fuzz 10% -metric AE "$kok/form_alti.png" "$kok/ilk_form_alti.png" null: 2>&1 || true) == 0 ]]
}
durum_satiri_ayni() { ekran_al && [[ $(satir_farki "$1") == 0 ]]; }
durum_satiri_farkli() { ekran_al && [[ $(satir_farki "$1") != 0 ]]; }

kapat_ve_bekle() {
  "$kapat" "$pencere" || hata "kapatma isteği gönderilemedi"
  local son=$((SECONDS + bekleme_suresi))
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < son)) || hata "pencere kapatılınca launcher $bekleme_suresi saniyede bitmedi"
    sleep 0.2
  done
  local kod=0
  wait "$pid" || kod=$?
  pid=""
  ((kod == 0)) || hata "launcher $kod koduyla bitti"
  ! grep -q "CONSOLE.*\(ERROR\|error\)" "$kok/cikti$calistirma.txt" || hata "sayfada hata"
  echo "çalıştırma $calistirma: pencere kapatıldı, çıkış kodu 0"
}

# Types into the window: the page has put the focus where the text belongs.
yaz() {
  xdotool windowfocus --sync "$pencere"
  xdotool type --delay 40 "$1"
}
tus() {
  xdotool windowfocus --sync "$pencere"
  xdotool key "$@"
}

# The sign-in request bodies must be exactly the compact JSON with the
# members in this order; the device name is the launcher's prefix and the
# platform text of the web engine.
beklenen_govde() {
  jq -cn --arg k "$1" --arg s "$2" --arg c "$3" --arg a "$4" '{kullanici: $k, sifre: $s, kod: $c, cihaz_adi: $a}'
}
cihaz_adi_denetle() {
  [[ $1 == "Ziver Evorovez — "?* ]] || hata "cihaz adı beklenmeyen biçimde: '$1'"
}

# The game files of the patch list are in the game folder with their sizes
# and digests; the entry marked for deletion is not.
oyun_dosyalari_denetle() {
  local liste ad boy md5 yol
  liste=$(curl -sf "$VADEZ_IRAZ/")
  while IFS=$'\t' read -r ad boy md5; do
    yol=$oyun/$ad
    [[ -f $yol ]] || hata "indirilmedi: $ad"
    [[ $(stat -c %s "$yol") == "$boy" ]] || hata "boyu yanlış: $ad"
    [[ $(md5sum < "$yol" | cut -d' ' -f1) == "$md5" ]] || hata "özeti yanlış: $ad"
  done < <(jq -r '.[] | select(.delete == 0) | [(.name | gsub("\\\\"; "/")), (.size | tostring), .md5] | @tsv' <<<"$liste")
  while read -r ad; do
    [[ ! -e $oyun/$ad ]] || hata "silinmesi gereken dosya var: $ad"
  done < <(jq -r '.[] | select(.delete == 1) | .name' <<<"$liste")
}

# ---------------------------------------------------------------- runs
# First start: no remembered device, so the page shows the sign-in form and
# sends nothing to the service before the player signs in.
elle_giris_ekrani() {
  baslat
  bekle "giriş ekranı" giris_ekrani
  bekle "giriş ekranının son hâli" form_alti_oturdu
  kaydet giris
  [[ $(istekler | jq 'length') == 0 ]] || hata "girişten önce hizmete istek gitti: $(istekler | jq -c '[.[] | .yol]')"
  [[ ! -e $cihaz_dosyasi ]] || hata "ilk açılışta cihaz.bin var"
}

# The main screen after a sign-in: Play enabled, the account's
# announcements in the service's colours, every game file in place.
ana_ekrani_bekle() {
  bekle "ana ekran" ana_ekran
  kaydet "ana$calistirma"
  istek_var GET /api/launcher/haberler || hata "ana ekran duyuruları istemedi"
  istek_var GET /api/launcher/durum || hata "ana ekran sunucu durumunu istemedi"
  local renk
  for renk in "23 150 79 195 247" "23 230 255 183 77" "23 306 129 199 132"; do
    read -r x y r g b <<<"$renk"
    [[ $(piksel "$x" "$y") == "$r $g $b" ]] || hata "duyuru kenarı ($x,$y) $(piksel "$x" "$y"), beklenen $r $g $b"
  done
  oyun_dosyalari_denetle
}

# Device sign-in at start: exactly one account request, the device key
# itself, and the main screen without typing.
sessiz_giris() {
  local anahtar=$1
  istekleri_sil
  baslat
  bekle "cihazla giriş isteği" istek_var POST /api/launcher/cihaz/giris
  ana_ekrani_bekle
  local posts
  posts=$(api_istekleri | jq -c '[.[] | select(.yontem == "POST")]')
  [[ $(jq 'length' <<<"$posts") == 1 ]] || hata "sessiz girişte POST istekleri: $(jq -c '[.[] | .yol]' <<<"$posts")"
  [[ $(jq -r '.[0].govde' <<<"$posts") == "$(jq -cn --arg a "$anahtar" '{anahtar: $a}')" ]] ||
    hata "cihazla giriş gövdesi: $(jq -r '.[0].govde' <<<"$posts")"
  # The verification cache of the first run accepts the files: nothing is
  # downloaded again.
  ! istekler | jq -e 'any(.[]; .yol | startswith("/patch/client/"))' > /dev/null || hata "dosyalar yeniden indirildi"
  echo "çalıştırma $calistirma: kayıtlı cihazla sessiz giriş"
  # What the service answered, for the caller.
  cevap=$(jq -r '.[0].yanit_govdesi' <<<"$posts")
}

case $mod in
hatirla)
  elle_giris_ekrani
  # The focus is on the user name; Tab moves to the password; Enter submits.
  # "Bu cihazı hatırla" is ticked by default.
  yaz demo
  tus Tab
  yaz demo1234
  ekran_al && kaydet yazildi
  tus Return
  bekle "jeton isteği" istek_var POST /api/launcher/jeton
  posts=$(api_istekleri | jq -c '[.[] | select(.yontem == "POST")]')
  [[ $(jq -c '[.[] | .yol]' <<<"$posts") == '["/api/launcher/cihaz","/api/launcher/jeton"]' ]] ||
    hata "giriş istekleri: $(jq -c '[.[] | .yol]' <<<"$posts")"
  cihaz_adi=$(jq -r '.[0].govde | fromjson | .cihaz_adi' <<<"$posts")
  cihaz_adi_denetle "$cihaz_adi"
  govde=$(beklenen_govde demo demo1234 "" "$cihaz_adi")
  for i in 0 1; do
    [[ $(jq -r ".[$i].govde" <<<"$posts") == "$govde" ]] || hata "giriş gövdesi $i: $(jq -r ".[$i].govde" <<<"$posts"), beklenen $govde"
  done
  echo "giriş istekleri: cihaz ve jeton, gövde $govde"
  anahtar=$(jq -r '.[0].yanit_govdesi | fromjson | .cihaz_anahtari' <<<"$posts")
  [[ -n $anahtar && $anahtar != null ]] || hata "hizmet cihaz anahtarı vermedi"
  ana_ekrani_bekle
  [[ -s $cihaz_dosyasi ]] || hata "cihaz.bin yazılmadı"
  [[ $(stat -c %a "$cihaz_dosyasi") == 600 ]] || hata "cihaz.bin izinleri $(stat -c %a "$cihaz_dosyasi")"
  ! grep -qF "$anahtar" "$cihaz_dosyasi" || hata "cihaz anahtarı cihaz.bin içinde açık duruyor"
  [[ $(curl -sf "$adres/_yonetim/cihazlar" | jq -r --arg a "$anahtar" '.[] | select(.anahtar == $a) | .cihaz_adi') == "$cihaz_adi" ]] ||
    hata "hizmet cihazı bu adla kaydetmedi"
  echo "çalıştırma 1: ana ekran, cihaz.bin yazıldı"
  kapat_ve_bekle

  sessiz_giris "$anahtar"
  [[ $(jq -r '.ok' <<<"$cevap") == true ]] || hata "cihazla giriş reddedildi: $cevap"
  [[ -s $cihaz_dosyasi ]] || hata "cihaz.bin sessiz girişten sonra yok"
  kapat_ve_bekle

  # The service forgets the device: the next start asks once, then shows the
  # sign-in form with no message (the area under the password looks as on
  # the first start), and the device file is gone.
  curl -sf -X DELETE -o /dev/null "$adres/_yonetim/cihazlar"
  istekleri_sil
  baslat
  bekle "reddedilen cihazla giriş isteği" istek_var POST /api/launcher/cihaz/giris
  bekle "mesajsız giriş ekranı" form_alti_ayni
  kaydet "reddedildi$calistirma"
  [[ ! -e $cihaz_dosyasi ]] || hata "reddedilen cihazın cihaz.bin dosyası silinmedi"
  [[ $(api_istekleri | jq 'length') == 1 ]] || hata "reddedilen cihazla istekler: $(api_istekleri | jq -c '[.[] | .yol]')"
  kapat_ve_bekle
  ;;
iki_adim)
  elle_giris_ekrani
  yaz iki
  tus Tab
  yaz iki12345
  tus Return
  # The first request carries no code: the service asks for the second step
  # and nothing is stored yet.
  bekle "iki adımlı doğrulama ekranı" iki_adim_ekrani
  kaydet ikiadim
  posts=$(api_istekleri | jq -c '[.[] | select(.yontem == "POST")]')
  [[ $(jq -c '[.[] | .yol]' <<<"$posts") == '["/api/launcher/cihaz"]' ]] || hata "ilk istekler: $(jq -c '[.[] | .yol]' <<<"$posts")"
  [[ $(jq -r '.[0].yanit_govdesi | fromjson | .iki_adim' <<<"$posts") == true ]] || hata "hizmet ikinci adım istemedi"
  cihaz_adi=$(jq -r '.[0].govde | fromjson | .cihaz_adi' <<<"$posts")
  cihaz_adi_denetle "$cihaz_adi"
  [[ $(jq -r '.[0].govde' <<<"$posts") == "$(beklenen_govde iki iki12345 "" "$cihaz_adi")" ]] ||
    hata "ilk giriş gövdesi: $(jq -r '.[0].govde' <<<"$posts")"
  [[ ! -e $cihaz_dosyasi ]] || hata "ikinci adımdan önce cihaz.bin yazıldı"
  # The focus is on the first digit input and moves on with each digit;
  # Enter submits the code.
  yaz 123456
  ekran_al && kaydet kod
  tus Return
  bekle "kodlu jeton isteği" istek_var POST /api/launcher/jeton
  posts=$(api_istekleri | jq -c '[.[] | select(.yontem == "POST")]')
  [[ $(jq -c '[.[] | .yol]' <<<"$posts") == '["/api/launcher/cihaz","/api/launcher/cihaz","/api/launcher/jeton"]' ]] ||
    hata "giriş istekleri: $(jq -c '[.[] | .yol]' <<<"$posts")"
  govde=$(beklenen_govde iki iki12345 123456 "$cihaz_adi")
  for i in 1 2; do
    [[ $(jq -r ".[$i].govde" <<<"$posts") == "$govde" ]] || hata "kodlu giriş gövdesi $i: $(jq -r ".[$i].govde" <<<"$posts")"
  done
  echo "iki adımlı giriş istekleri: cihaz, cihaz ve jeton, gövde $govde"
  anahtar=$(jq -r '.[1].yanit_govdesi | fromjson | .cihaz_anahtari' <<<"$posts")
  [[ -n $anahtar && $anahtar != null ]] || hata "hizmet cihaz anahtarı vermedi"
  ana_ekrani_bekle
  [[ -s $cihaz_dosyasi ]] || hata "cihaz.bin yazılmadı"
  ! grep -qF "$anahtar" "$cihaz_dosyasi" || hata "cihaz anahtarı cihaz.bin içinde açık duruyor"
  echo "çalıştırma 1: iki adımla ana ekran, cihaz.bin yazıldı"
  kapat_ve_bekle

  # This account's device sign-in hands out a new key each time: the
  # launcher replaces the file, and the next start presents the new key.
  onceki=$(md5sum < "$cihaz_dosyasi")
  sessiz_giris "$anahtar"
  yeni=$(jq -r '.yeni_anahtar' <<<"$cevap")
  [[ -n $yeni && $yeni != null && $yeni != "$anahtar" ]] || hata "hizmet yeni anahtar vermedi: $cevap"
  kapat_ve_bekle
  [[ $(md5sum < "$cihaz_dosyasi") != "$onceki" ]] || hata "yeni anahtar cihaz.bin'e yazılmadı"
  ! grep -qF "$yeni" "$cihaz_dosyasi" || hata "yeni anahtar cihaz.bin içinde açık duruyor"
  sessiz_giris "$yeni"
  kapat_ve_bekle
  ;;
oyna)
  [[ -x $istemci ]] || hata "oyna için istemci yerine geçen program gerekli"
  # The game client is outside the launcher: a stand-in under its file name.
  cp "$istemci" "$oyun/RarerAduvuz.exe"
  windows=""
  if [[ $(head -c 2 "$istemci") == MZ ]]; then
    windows=1
    [[ -f $wine_oneki/system.reg ]] || hata "Windows istemcisi için kurulmuş bir Wine öneki gerekli"
    wine_onek_kopyasi=$XDG_DATA_HOME/ZiverEvorovez/wine
    mkdir -p "$(dirname "$wine_onek_kopyasi")"
    cp -al "$wine_oneki" "$wine_onek_kopyasi"
  fi
  export NOREL_ISTEMCI_KAYDI=$kok/istemci.txt NOREL_ISTEMCI_DUR=$kok/istemci_dur
  elle_giris_ekrani
  yaz demo
  tus Tab
  yaz demo1234
  tus Return
  ana_ekrani_bekle
  [[ -s $cihaz_dosyasi ]] || hata "cihaz.bin yazılmadı"
  durum_satiri "$kok/hazir_satir.png"

  istekleri_sil
  xdotool mousemove --sync --window "$pencere" 872 568 click 1
  bekle "istemcinin başlaması" test -s "$NOREL_ISTEMCI_KAYDI"
  if [[ -n $windows ]]; then
    # Working folder as Windows names it, Windows process id, command line,
    # then the arguments as the Windows splitting gives them (NUL-separated).
    mapfile -d '' -t kayit < "$NOREL_ISTEMCI_KAYDI"
    beklenen_klasor="Z:${oyun//\//\\}"
    argumanlar=("${kayit[@]:4}")
    # The record names Wine's process that runs the client.
    bekle "oyunlar.txt kaydı" grep -q "^demo " "$XDG_CONFIG_HOME/ZiverEvorovez/oyunlar.txt"
    istemci_pid=$(awk '$1 == "demo" { print $2 }' "$XDG_CONFIG_HOME/ZiverEvorovez/oyunlar.txt")
    [[ $(cat "/proc/$istemci_pid/comm") == RarerAduvuz.exe ]] || hata "kayıttaki süreç istemci değil: $(cat "/proc/$istemci_pid/comm")"
    [[ $(readlink "/proc/$istemci_pid/cwd") == "$oyun" ]] || hata "Wine sürecinin klasörü $(readlink "/proc/$istemci_pid/cwd")"
    echo "istemci Wine ile: süreç $istemci_pid ($(readlink "/proc/$istemci_pid/exe")), komut satırı ${kayit[2]%% -ncs*} …"
  else
    mapfile -t kayit < "$NOREL_ISTEMCI_KAYDI"
    istemci_pid=${kayit[1]}
    beklenen_klasor=$oyun
    argumanlar=("${kayit[@]:2}")
  fi
  echo "istemci: klasör ${kayit[0]}, argümanlar ${argumanlar[*]:0:2} <jeton>"
  [[ ${kayit[0]} == "$beklenen_klasor" ]] || hata "istemcinin çalışma klasörü ${kayit[0]}"
  # A remembered device gets a fresh token right before the start.
  posts=$(api_istekleri | jq -c '[.[] | select(.yontem == "POST")]')
  [[ $(jq -c '[.[] | .yol]' <<<"$posts") == '["/api/launcher/cihaz/giris"]' ]] ||
    hata "Oyna'dan önceki istekler: $(jq -c '[.[] | .yol]' <<<"$posts")"
  jeton=$(jq -r '.[0].yanit_govdesi | fromjson | .jeton' <<<"$posts")
  ((${#argumanlar[@]} == 3)) && [[ ${argumanlar[0]} == -ncs && ${argumanlar[1]} == demo && ${argumanlar[2]} == "$jeton" ]] ||
    hata "istemcinin argümanları: ${argumanlar[*]}"
  for klasor in shop UserData screenshot; do [[ -d $oyun/$klasor ]] || hata "$klasor klasörü yok"; done
  grep -q "^demo $istemci_pid " "$XDG_CONFIG_HOME/ZiverEvorovez/oyunlar.txt" || hata "oyunlar.txt kaydı yok"
  bekle "Oyna düğmesinin kapanması" oyna_kapali
  # The status line now reads that this account's client runs: keep its
  # picture to compare the next start with (it differs from the ready text).
  bekle "istemci çalışıyor yazısı" durum_satiri_farkli "$kok/hazir_satir.png"
  durum_satiri "$kok/calisiyor_satir.png"
  kaydet oynaniyor
  kapat_ve_bekle
  kill -0 "$istemci_pid" 2>/dev/null || hata "launcher kapanınca istemci de bitti"

  # Started again while the client runs: the record of running clients
  # keeps Play off once the update check has finished.
  istekleri_sil
  baslat
  bekle "ana ekran, Oyna kapalı" oyna_kapali
  bekle "istemci çalışıyor yazısı" durum_satiri_ayni "$kok/calisiyor_satir.png"
  kaydet "oynaniyor$calistirma"
  touch "$NOREL_ISTEMCI_DUR"
  bekle "istemcinin bitmesi" eval '! kill -0 "$istemci_pid" 2>/dev/null'
  istemci_pid=""
  bekle "istemci bitince Oyna'nın açılması" ana_ekran
  kaydet "oyun_bitti$calistirma"
  kapat_ve_bekle
  ;;
*)
  hata "bilinmeyen mod: $mod"
  ;;
esac
echo "TAMAM"
