#!/bin/bash
# norel-komut.exe under Wine updating itself while it runs, against the
# service simulator on 127.0.0.1:
#   norel_komut_kendini_e2e.sh NOREL_KOMUT_EXE HIZMET_BENZETICI WINE WINE_ONEKI
# The patch list names the program itself with other bytes (a copy whose
# version text differs) and one more file. Windows neither replaces nor
# removes a running program, only renames it: the update sets the running
# one aside, puts the new one under its name and goes on to the next file.
# Then the program is started again: it is the new one, and the file set
# aside is gone after that start. Every wait is bounded (BEKLEME_SURESI
# seconds); CTest's timeout bounds the whole run.
set -euo pipefail

komut_exe=${1:?norel-komut.exe yolu gerekli}
benzetici=${2:?hizmet_benzetici yolu gerekli}
wine=${3:?wine gerekli}
export WINEPREFIX=${4:?Wine öneki gerekli}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
bekleme_suresi=${BEKLEME_SURESI:-120}

kok=$(mktemp -d /tmp/norel-komut-kendini-XXXXXX)
oyun=$kok/oyun
yama=$kok/yama
pid="" benzetici_pid=""
hata() {
  echo "HATA: $*" >&2
  [[ -f $kok/cikti.txt ]] && sed 's/^/  çıktı: /' "$kok/cikti.txt" >&2
  [[ -f $kok/hata.txt ]] && sed 's/^/  stderr: /' "$kok/hata.txt" >&2
  ls -la "$oyun" 2>/dev/null | sed 's/^/  oyun: /' >&2
  exit 1
}
source "$(dirname "$0")/../../../destek/bekle.sh"
sonunda_temizle "$kok" pid benzetici_pid
md5() { md5sum <"$1" | cut -d' ' -f1; }
kenardakiler() { find "$oyun" -maxdepth 1 -name 'norel-komut.exe.*.norel_kenarda' | sort; }

# ---------------------------------------------------------------- the two programs
# The new program differs from the running one in its version text alone,
# digits made nines, so `--version` tells which of the two runs.
surum=$(cd "$kok" && "$wine" "$komut_exe" --version </dev/null 2>/dev/null | tr -d '\r')
surum=${surum#norel-komut }
[[ $surum =~ ^[0-9.]+$ ]] || hata "sürüm okunamadı: $surum"
yeni_surum=${surum//[0-9]/9}
[[ $yeni_surum != "$surum" ]] || hata "sürüm zaten yalnız dokuzlardan oluşuyor: $surum"
mkdir -p "$oyun" "$yama/client"
python3 - "$komut_exe" "$yama/client/komut-yeni" "$surum" "$yeni_surum" <<'EOF' || hata "yeni program yapılamadı"
import sys
eski, yeni, surum, yeni_surum = sys.argv[1:]
baytlar = open(eski, "rb").read()
aranan = b"\0" + surum.encode() + b"\0"
if baytlar.count(aranan) != 1:
    sys.exit(f"sürüm metni {baytlar.count(aranan)} kez geçiyor")
open(yeni, "wb").write(baytlar.replace(aranan, b"\0" + yeni_surum.encode() + b"\0"))
EOF
head -c 70000 /dev/urandom >"$yama/client/harita"
cp "$komut_exe" "$oyun/norel-komut.exe"
eski_md5=$(md5 "$oyun/norel-komut.exe")
yeni_md5=$(md5 "$yama/client/komut-yeni")
jq -n --arg km "$yeni_md5" --argjson kb "$(stat -c %s "$yama/client/komut-yeni")" \
  --arg hm "$(md5 "$yama/client/harita")" --argjson hb "$(stat -c %s "$yama/client/harita")" \
  '[{name: "norel-komut.exe", size: $kb, md5: $km, uid: "komut-yeni"},
    {name: "veri/harita.dat", size: $hb, md5: $hm, uid: "harita"}]' >"$yama/liste.json"

# ---------------------------------------------------------------- simulator
"$benzetici" --port 0 --port-dosyasi "$kok/port" --yama-klasoru "$yama" --ebeveyni-izle >"$kok/benzetici.txt" 2>&1 &
benzetici_pid=$!
bekle "benzeticinin portu" test -s "$kok/port"
adres=http://127.0.0.1:$(cat "$kok/port")
bekle "benzeticinin sağlığı" curl -sf -o /dev/null "$adres/_yonetim/saglik"

# ---------------------------------------------------------------- one run
# baslat: norel-komut.exe from the game folder as a coprocess (requests on
# its input, lines back from its output, also kept in cikti.txt).
baslat() {
  : >"$kok/cikti.txt"
  coproc KOMUT {
    cd "$kok" && RAZER_IVA=$adres VADEZ_IRAZ=$adres/patch exec "$wine" "$oyun/norel-komut.exe" 2>"$kok/hata.txt"
  }
  pid=$KOMUT_PID
}
# istek JSON: sends one request and reads up to its answer into $yanit.
istek() {
  printf '%s\n' "$1" >&"${KOMUT[1]}"
  while :; do
    IFS= read -r -t "$bekleme_suresi" -u "${KOMUT[0]}" yanit || hata "norel-komut $bekleme_suresi saniyede yanıt vermedi"
    printf '%s\n' "$yanit" >>"$kok/cikti.txt"
    [[ $yanit == '{"olay":'* ]] || return 0
  done
}
# bitir: ends the input and expects exit status 0.
bitir() {
  local p=$pid
  exec {KOMUT[1]}>&-
  wait "$p" || hata "çıkış durumu $?"
  pid=""
}

# ---------------------------------------------------------------- the update
baslat
istek '{"komut":"guncelleme_kontrol","argumanlar":{"tam":false}}'
jq -e '[.ok.eksik[].name] | sort == ["norel-komut.exe", "veri/harita.dat"]' <<<"$yanit" >/dev/null ||
  hata "güncelleme denetimi: $yanit"
istek "$(jq -c '{komut: "guncellemeyi_uygula", argumanlar: {rapor: .ok}}' <<<"$yanit")"
jq -e '. == {"ok": 2}' <<<"$yanit" >/dev/null || hata "kendini güncelleme: $yanit"

# The new program under the name, the next file placed, the running one
# set aside and recorded nowhere; the cache knows the new one.
[[ $(md5 "$oyun/norel-komut.exe") == "$yeni_md5" ]] || hata "diskteki program yeni değil"
[[ $(md5 "$oyun/veri/harita.dat") == "$(md5 "$yama/client/harita")" ]] || hata "sonraki dosya yerinde değil"
mapfile -t kenarda < <(kenardakiler)
((${#kenarda[@]} == 1)) || hata "kenara alınan dosyalar: ${kenarda[*]}"
[[ $(md5 "${kenarda[0]}") == "$eski_md5" ]] || hata "kenardaki dosya çalışan program değil"
jq -e --arg m "$yeni_md5" '.dosyalar["norel-komut.exe"].m == $m' "$oyun/norel_dogrulama.json" >/dev/null ||
  hata "önbellek yeni programı kaydetmedi: $(cat "$oyun/norel_dogrulama.json")"
# The running program keeps its old code and goes on answering.
istek '{"komut":"guncelleme_kontrol","argumanlar":{"tam":false}}'
jq -e '.ok.eksik == []' <<<"$yanit" >/dev/null || hata "güncellemeden sonraki denetim: $yanit"
bitir
! grep -qi "denied\|reddedildi" "$kok/hata.txt" || hata "güncellemede erişim hatası"

# ---------------------------------------------------------------- the next start
yeni=$(cd "$kok" && "$wine" "$oyun/norel-komut.exe" --version </dev/null 2>/dev/null | tr -d '\r')
[[ $yeni == "norel-komut $yeni_surum" ]] || hata "yeniden başlayan program yeni değil: $yeni (beklenen $yeni_surum)"
baslat
istek '{"komut":"guncelleme_kontrol","argumanlar":{"tam":true}}'
jq -e '.ok.eksik == [] and .ok.silinecek == []' <<<"$yanit" >/dev/null || hata "yeni programla tam denetim: $yanit"
mapfile -t kenarda < <(kenardakiler)
((${#kenarda[@]} == 0)) || hata "başlangıçtan sonra kenarda kalan: ${kenarda[*]}"
bitir
echo "norel-komut.exe (Wine): çalışırken kendini güncelledi ($surum → $yeni_surum), yeniden başladı, kenardaki eski program silindi: tamam"
