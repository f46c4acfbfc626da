#!/bin/bash
# norel-komut.exe under Wine against the service simulator on 127.0.0.1, as a
# player's script would drive it from a Windows terminal:
#   norel_komut_e2e.sh NOREL_KOMUT_EXE ISTEMCI_EXE HIZMET_BENZETICI WINE WINE_ONEKI
# The program is copied alone into an empty game folder and started from
# another folder (the game folder is its own); requests go in on its
# standard input, one JSON line each, and its standard output is kept byte
# for byte. The run: a refused sign-in (Turkish text out whole), a sign-in
# with the device remembered (a Turkish device name in whole), the update
# check and its report applied with every progress event, a damaged file
# that only the full check finds and repairs, Play with the Windows stand-in
# client (ISTEMCI_EXE as RarerAduvuz.exe), `oyun_calisiyor` true while it
# runs and false once it ends, and exit status 0 at the end of input.
# Every wait polls with a bound (BEKLEME_SURESI seconds); CTest's timeout
# bounds the whole run.
set -euo pipefail

komut_exe=${1:?norel-komut.exe yolu gerekli}
istemci_exe=${2:?RarerAduvuz.exe yolu gerekli}
benzetici=${3:?hizmet_benzetici yolu gerekli}
wine=${4:?wine gerekli}
export WINEPREFIX=${5:?Wine öneki gerekli}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
bekleme_suresi=${BEKLEME_SURESI:-120}

kok=$(mktemp -d /tmp/norel-komut-win-XXXXXX)
oyun=$kok/oyun
cikti=$kok/cikti.txt
pid="" benzetici_pid=""
sonlandir() {
  # A stand-in still waiting for its stop file ends now.
  [[ -z ${dur:-} ]] || touch "$dur"
  exec 3>&- 2>/dev/null || true
}
hata() {
  echo "HATA: $*" >&2
  [[ -f $cikti ]] && tr '\036' '|' <"$cikti" | sed 's/^/  çıktı: /' >&2
  [[ -f $kok/hata.txt ]] && sed 's/^/  stderr: /' "$kok/hata.txt" >&2
  if [[ -n ${adres:-} ]]; then
    echo "  hizmetin aldığı istekler:" >&2
    curl -s "$adres/_yonetim/istekler" | jq -c '.[] | [.yontem, .yol, .govde, .yanit_kodu]' >&2 || true
  fi
  exit 1
}
source "$(dirname "$0")/../../../destek/bekle.sh"
sonunda_temizle "$kok" pid benzetici_pid
# After sonunda_temizle, which sets a trap of its own.
trap 'sonlandir; sonunda_temizle_calistir' EXIT

# ---------------------------------------------------------------- simulator
"$benzetici" --port 0 --port-dosyasi "$kok/port" --demo --ebeveyni-izle >"$kok/benzetici.txt" 2>&1 &
benzetici_pid=$!
bekle "benzeticinin portu" test -s "$kok/port"
adres=http://127.0.0.1:$(cat "$kok/port")
bekle "benzeticinin sağlığı" curl -sf -o /dev/null "$adres/_yonetim/saglik"
istekler() { curl -sf "$adres/_yonetim/istekler"; }

# ---------------------------------------------------------------- game folder
mkdir -p "$oyun/eski"
cp "$komut_exe" "$oyun/norel-komut.exe"
cp "$istemci_exe" "$oyun/RarerAduvuz.exe"
printf 'eski' >"$oyun/eski/kaldirildi.dat"
# Windows' name of a folder of this system under Wine's drive Z:.
windows_yolu() { local y=${1//\//\\}; echo "Z:$y"; }

# ---------------------------------------------------------------- the program
# Its input is a pipe this script holds open (fd 3) until the end. Its
# output comes back on fd 4, NUL bytes made \036 (bash drops NULs), and is
# kept in $cikti as it came; its exit status lands in $kok/durum.
mkfifo "$kok/girdi"
exec 3<>"$kok/girdi"
dur=$kok/dur
calistir() {
  local durum=0
  (cd "$kok" && RAZER_IVA=$adres VADEZ_IRAZ=$adres/patch NOREL_DUR=$(windows_yolu "$dur") \
    exec "$wine" "$oyun/norel-komut.exe" <"$kok/girdi" 2>"$kok/hata.txt") || durum=$?
  echo "$durum" >"$kok/durum"
}
# Only the script holds the write end: the program, Wine and the pipeline
# leave fd 3 closed, or its input would never end.
exec 4< <(exec 3>&-; calistir | stdbuf -o0 tr '\0' '\036' | tee "$cikti")
pid=$!

# The next output line into $satir (and into $satirlar). The stand-in client
# inherits the program's standard output and writes its report there
# (NUL-separated fields, no line break: working folder, handle state, then
# its arguments): it is taken out of the line it lands in and kept in
# $istemci_raporu.
satirlar=$kok/satirlar.jsonl
satir="" istemci_raporu=""
sonraki_satir() {
  while :; do
    IFS= read -r -t "$bekleme_suresi" -u 4 satir || hata "norel-komut $bekleme_suresi saniyede satır yazmadı ya da bitti"
    if [[ $satir == *$'\036'* ]]; then
      # The report ends with the 64 hex digits of the token; a line of the
      # program's own may follow it.
      istemci_raporu=${satir%%\{*}
      satir=${satir#"$istemci_raporu"}
      [[ -n $satir ]] || continue
    fi
    printf '%s\n' "$satir" >>"$satirlar"
    return 0
  done
}
olaylar=$kok/olaylar.jsonl
# istek JSON: sends one request line and reads up to its answer; the events
# before it (compact JSON, "olay" first) go to $olaylar, the answer to $yanit.
istek() {
  : >"$olaylar"
  printf '%s\n' "$1" >&3
  while :; do
    sonraki_satir
    if [[ $satir == '{"olay":'* ]]; then
      printf '%s\n' "$satir" >>"$olaylar"
    else
      yanit=$satir
      return 0
    fi
  done
}
# esit BEKLENEN AÇIKLAMA: the last answer equals BEKLENEN as JSON.
esit() { jq -e --argjson b "$1" '. == $b' <<<"$yanit" >/dev/null || hata "$2: $yanit (beklenen $1)"; }

# ---------------------------------------------------------------- sign-in
istek '{"komut":"giris_yap","argumanlar":{"kullanici":"demo","sifre":"yanlis","kod":"","hatirla":false,"cihazAdi":"x"}}'
esit '{"ok":{"ok":false,"kullanici":"","iki_adim":false,"hata":"Kullanıcı adı veya parola hatalı."}}' "yanlış parola"

cihaz_adi="Ayşe'nin bilgisayarı (ĞÜŞİÖÇ)"
istek "$(jq -cn --arg c "$cihaz_adi" \
  '{komut:"giris_yap",argumanlar:{kullanici:"demo",sifre:"demo1234",kod:"",hatirla:true,cihazAdi:$c}}')"
esit '{"ok":{"ok":true,"kullanici":"demo","iki_adim":false,"hata":""}}' "giriş"
# The device name reached the service letter for letter.
istekler | jq -e --arg c "$cihaz_adi" \
  'any(.[]; .yol == "/api/launcher/cihaz" and (.govde | fromjson | .cihaz_adi) == $c)' >/dev/null ||
  hata "cihaz adı hizmete bozuk ulaştı"
istek '{"komut":"kayitli_cihaz_var"}'
esit '{"ok":true}' "kayıtlı cihaz (DPAPI ile cihaz.bin)"

# ---------------------------------------------------------------- update and apply
istek '{"komut":"guncelleme_kontrol","argumanlar":{"tam":false}}'
jq -e '.ok' <<<"$yanit" >/dev/null || hata "güncelleme denetimi: $yanit"
rapor=$(jq -c '.ok' <<<"$yanit")
# An empty folder: every file of the list, the player's mouse.cfg too.
jq -e '[.eksik[].name] | sort == (["data/harita/baslangic.dat", "data/ses/muzik.dat", "data\\ui\\yazi_tipi.dat",
  "mouse.cfg", "surum.txt"] | sort)' <<<"$rapor" >/dev/null || hata "eksik dosyalar: $rapor"
jq -e '.silinecek == ["eski/kaldirildi.dat"]' <<<"$rapor" >/dev/null || hata "silinecekler: $rapor"
adet=$(jq '.eksik | length' <<<"$rapor")

istek "$(jq -cn --argjson r "$rapor" '{komut:"guncellemeyi_uygula",argumanlar:{rapor:$r}}')"
esit "{\"ok\":$adet}" "uygulama"
# Every file reported, in order, and the last event is the last file whole.
jq -s -e --argjson n "$adet" '
  length > $n and all(.[]; .olay == "ilerleme")
  and ([.[].veri.dosya_sirasi] | unique) == [range(1; $n + 1)]
  and (last.veri | .inen == .toplam and .dosya_sirasi == $n and .dosya_adedi == $n)' "$olaylar" >/dev/null ||
  hata "ilerleme olayları: $(jq -c '.veri' "$olaylar" | head -20)"
[[ ! -e $oyun/eski/kaldirildi.dat ]] || hata "silinecek dosya duruyor"

# The folder holds what the patch list says, byte for byte.
liste=$(curl -sf "$adres/patch/")
dosyalari_denetle() {
  local ad md5
  while IFS=$'\t' read -r ad md5; do
    ad=${ad//\\//}
    [[ -f $oyun/$ad ]] || hata "yok: $ad"
    [[ $(md5sum <"$oyun/$ad" | cut -d' ' -f1) == "$md5" ]] || hata "içerik farklı: $ad"
  done < <(jq -r '.[] | select(.delete != 1) | [.name, .md5] | @tsv' <<<"$liste")
}
dosyalari_denetle

# ---------------------------------------------------------------- repair
# Same size and modification time, other bytes: the normal check trusts its
# cache, the full check reads the file and finds it.
hasarli=$oyun/data/harita/baslangic.dat
boyut=$(stat -c %s "$hasarli")
touch -r "$hasarli" "$kok/zaman"
head -c "$boyut" /dev/zero | tr '\0' 'x' >"$hasarli"
touch -r "$kok/zaman" "$hasarli"
istek '{"komut":"guncelleme_kontrol","argumanlar":{"tam":false}}'
jq -e '.ok.eksik == []' <<<"$yanit" >/dev/null || hata "normal denetim (önbellek): $yanit"
istek '{"komut":"guncelleme_kontrol","argumanlar":{"tam":true}}'
jq -e '[.ok.eksik[].name] == ["data/harita/baslangic.dat"]' <<<"$yanit" >/dev/null || hata "tam denetim: $yanit"
istek "$(jq -c '{komut:"guncellemeyi_uygula",argumanlar:{rapor:.ok}}' <<<"$yanit")"
esit '{"ok":1}' "onarım"
dosyalari_denetle

# ---------------------------------------------------------------- play
istek '{"komut":"oyunu_baslat","argumanlar":{"kullanici":" Demo "}}'
esit '{"ok":null}' "oyunu başlat"
istek '{"komut":"oyun_calisiyor","argumanlar":{"kullanici":"demo"}}'
esit '{"ok":true}' "oyun çalışıyor"
istek '{"komut":"oyunu_baslat","argumanlar":{"kullanici":"DEMO"}}'
jq -e '.hata | type == "string" and length > 0' <<<"$yanit" >/dev/null || hata "ikinci başlatma: $yanit"

# The client's report: started in the game folder with "-ncs", the account
# key and the token of the device sign-in that Play made.
# It has no line break of its own: it shows up in front of a later line.
calisiyor_ve_rapor_geldi() {
  istek '{"komut":"oyun_calisiyor","argumanlar":{"kullanici":"demo"}}'
  esit '{"ok":true}' "oyun çalışıyor"
  [[ -n $istemci_raporu ]]
}
[[ -n $istemci_raporu ]] || bekle "istemcinin raporu" calisiyor_ve_rapor_geldi
IFS=$'\036' read -r -a alanlar <<<"$istemci_raporu"
jeton=$(istekler | jq -r '[.[] | select(.yol == "/api/launcher/cihaz/giris") | .yanit_govdesi | fromjson | .jeton] | last')
oyun_windows=$(windows_yolu "$oyun")
[[ ${alanlar[0],,} == "${oyun_windows,,}" ]] || hata "istemcinin klasörü: ${alanlar[0]}"
[[ ${alanlar[3]:-} == -ncs && ${alanlar[4]:-} == demo && ${alanlar[5]:-} == "$jeton" && ${#alanlar[@]} -eq 6 ]] ||
  hata "istemcinin argümanları: ${alanlar[*]:2} (jeton $jeton)"
[[ -d $oyun/shop && -d $oyun/UserData && -d $oyun/screenshot ]] || hata "istemci klasörleri yok"

# The client ends: the next answers turn false.
touch "$dur"
oyun_bitti() {
  istek '{"komut":"oyun_calisiyor","argumanlar":{"kullanici":"demo"}}'
  jq -e '.ok == false' <<<"$yanit" >/dev/null
}
bekle "istemcinin bitişi" oyun_bitti

# ---------------------------------------------------------------- end of input
exec 3>&-
IFS= read -r -t "$bekleme_suresi" -u 4 satir && hata "girdi bittikten sonra fazla satır: $satir"
bekle "norel-komut'un çıkış durumu" test -s "$kok/durum"
[[ $(cat "$kok/durum") == 0 ]] || hata "çıkış durumu $(cat "$kok/durum")"
# Every line one object of the protocol's three shapes.
jq -s -e 'all(.[]; type == "object" and (keys == ["ok"] or (keys == ["hata"] and (.hata | type == "string"))
  or (keys == ["olay", "veri"] and (.olay | type == "string"))))' "$satirlar" >/dev/null ||
  hata "protokol dışı satır"
# Binary streams: not one carriage return; the token of the sign-in never
# came from the program (only the client's own report carries it).
! grep -q $'\r' "$cikti" || hata "çıktıda satır başı (CR) var"
for j in $(istekler | jq -r '.[] | select(.yol == "/api/launcher/jeton" or .yol == "/api/launcher/cihaz") |
  .yanit_govdesi | fromjson | .jeton // empty'); do
  ! grep -q "$j" "$satirlar" || hata "oturum jetonu çıktıda"
done
echo "norel-komut.exe (Wine): giriş, güncelleme ($adet dosya), onarım, oyna: tamam"
