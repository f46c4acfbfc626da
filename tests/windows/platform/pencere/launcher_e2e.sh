#!/bin/bash
# launcher.exe under Wine (inside xvfb-run) with the stand-in WebView2
# runtime, against the service simulator on 127.0.0.1:
#   launcher_e2e.sh KIP LAUNCHER_EXE ISTEMCI_EXE HIZMET_BENZETICI WINE WINE_ONEKI SAHTE_KOKU
# KIP "pencere": the run with the stand-in; "calisma_zamani_yok": the run
# without a runtime.
# The launcher finds the stand-in through WEBVIEW2_BROWSER_EXECUTABLE_FOLDER;
# the stand-in plays the page from a script of page actions
# (NOREL_SAHTE_SENARYO) and writes every call of the window into a record
# file (NOREL_SAHTE_GUNLUK), which this script reads: the window's title and
# client size, the first page file served, a sign-in through the bridge,
# Play starting the stand-in client, and the process ending once the window
# is closed; a program an update set aside is removed at the start. Then once more with no runtime: the start-up error's text
# (through the message-box hook) and the exit status.
set -euo pipefail

kip=${1:?kip gerekli: pencere ya da calisma_zamani_yok}
shift
launcher_exe=${1:?launcher.exe yolu gerekli}
istemci_exe=${2:?RarerAduvuz.exe yolu gerekli}
benzetici=${3:?hizmet_benzetici yolu gerekli}
wine=${4:?wine gerekli}
export WINEPREFIX=${5:?Wine öneki gerekli}
sahte_kok=${6:?sahte çalışma ortamı klasörü gerekli}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[[ -n ${DISPLAY:-} ]] || { echo "HATA: DISPLAY yok (xvfb-run içinde çalışır)" >&2; exit 1; }
bekleme_suresi=${BEKLEME_SURESI:-120}

kok=$(mktemp -d /tmp/norel-launcher-win-XXXXXX)
oyun=$kok/oyun
gunluk=$kok/sahte.txt
pid="" launcher_pid="" benzetici_pid=""
hata() {
  echo "HATA: $*" >&2
  [[ -f $gunluk ]] && cut -c1-300 "$gunluk" | sed 's/^/  sahte: /' >&2
  [[ -f $kok/hata.txt ]] && sed 's/^/  stderr: /' "$kok/hata.txt" >&2
  exit 1
}
source "$(dirname "$0")/../../../destek/bekle.sh"
sonunda_temizle "$kok" pid launcher_pid benzetici_pid
trap 'touch "$kok/istemci_dur"; sonunda_temizle_calistir' EXIT
windows_yolu() { local y=${1//\//\\}; echo "Z:$y"; }

# ---------------------------------------------------------------- simulator
"$benzetici" --port 0 --port-dosyasi "$kok/port" --demo --ebeveyni-izle >"$kok/benzetici.txt" 2>&1 &
benzetici_pid=$!
bekle "benzeticinin portu" test -s "$kok/port"
adres=http://127.0.0.1:$(cat "$kok/port")
bekle "benzeticinin sağlığı" curl -sf -o /dev/null "$adres/_yonetim/saglik"

mkdir -p "$oyun"
cp "$launcher_exe" "$oyun/launcher.exe"
cp "$istemci_exe" "$oyun/RarerAduvuz.exe"

calistir() {  # the launcher in the background, its status into $kok/durum
  (cd "$kok" && RAZER_IVA=$adres VADEZ_IRAZ=$adres/patch NOREL_DUR="$(windows_yolu "$kok/istemci_dur")" "$@" \
    "$wine" "$oyun/launcher.exe" >"$kok/cikti.txt" 2>"$kok/hata.txt"; echo $? >"$kok/durum") &
  pid=$!
}

# ---------------------------------------------------------------- no runtime
if [[ $kip == calisma_zamani_yok ]]; then
mkdir -p "$kok/bos"
calistir env WEBVIEW2_BROWSER_EXECUTABLE_FOLDER="$(windows_yolu "$kok/bos")" \
  NOREL_MESAJ_KUTUSU_DOSYASI="$(windows_yolu "$kok/kutu.txt")"
launcher_pid=$pid pid=""
bekle "launcher'ın sonu (çalışma ortamı yok)" test -s "$kok/durum"
durum=$(cat "$kok/durum")
[[ $durum != 0 ]] || hata "çalışma ortamı yokken çıkış durumu 0"
[[ $(head -1 "$kok/kutu.txt") == "Norel Vivoze" ]] || hata "kutunun başlığı: $(head -1 "$kok/kutu.txt")"
grep -qF "Microsoft Edge WebView2 Runtime bulunamadı." "$kok/kutu.txt" || hata "kutunun metni: $(cat "$kok/kutu.txt")"
grep -qF "https://go.microsoft.com/fwlink/p/?LinkId=2124703" "$kok/kutu.txt" || hata "kutuda indirme adresi yok"
echo "launcher.exe çalışma ortamı olmadan: tamam (çıkış durumu $durum)"
exit 0
fi

# ---------------------------------------------------------------- the page's script
koken=https://uygulama.norel.invalid
giris=$(jq -cn '[1, "{anahtar}", "cagir", "giris_yap",
  ({kullanici: "demo", sifre: "demo1234", kod: "", hatirla: false, cihazAdi: "Deneme"} | tojson)]')
oyna=$(jq -cn '[2, "{anahtar}", "cagir", "oyunu_baslat", ({kullanici: "demo"} | tojson)]')
{
  printf 'bekle \tgezinme bitti\t200\n'
  printf 'kaynak %s/index.html\n' "$koken"
  printf 'mesaj %s/index.html %s\n' "$koken" "$giris"
  printf 'bekle __norelKopruYanit(1, \n'
  printf 'mesaj %s/index.html %s\n' "$koken" "$oyna"
  printf 'bekle __norelKopruYanit(2, \n'
  # The close button's message to the window.
  printf 'kapat\n'
} >"$kok/senaryo.txt"

# What an update set aside while an earlier launcher ran: this start
# removes it, and nothing else of the folder.
kenarda=launcher.exe.0123456789abcdef.norel_kenarda
cp "$launcher_exe" "$oyun/$kenarda"
printf 'oyuncunun' >"$oyun/launcher.exe.yedek"

rm -f "$kok/durum"
calistir env WEBVIEW2_BROWSER_EXECUTABLE_FOLDER="$(windows_yolu "$sahte_kok")" \
  NOREL_SAHTE_SENARYO="$(windows_yolu "$kok/senaryo.txt")" NOREL_SAHTE_GUNLUK="$(windows_yolu "$gunluk")"

satir_var() { grep -qF -- "$1" "$gunluk" 2>/dev/null; }
# The script ends by closing the window: the process ends by itself.
launcher_pid=$pid pid=""
bekle "launcher'ın sonu" eval '! kill -0 "$launcher_pid" 2>/dev/null'
[[ $(cat "$kok/durum" 2>/dev/null) == 0 ]] || hata "çıkış durumu $(cat "$kok/durum" 2>/dev/null)"
satir_var $'Sahte\teylem\tkapat' || hata "pencere senaryo bitmeden kapandı"
satir_var $'Senaryo\tbekle __norelKopruYanit(2, \tbulundu' || hata "Oyna yanıt almadı"
[[ ! -e $oyun/$kenarda ]] || hata "kenara alınmış eski launcher başlangıçta silinmedi"
[[ $(cat "$oyun/launcher.exe.yedek") == oyuncunun ]] || hata "başlangıç temizliği başka bir dosyaya dokundu"

# The window as the view saw it: title, client size at 96 DPI.
satir_var $'Pencere\tNorel Vivoze\t0,0,1000x620\t96' || hata "pencere başlığı ya da boyutu"
# The first page file, served from the executable.
satir_var $'Senaryo\tkaynak '"$koken"$'/index.html\t200 OK' || hata "index.html sunulmadı"
# The sign-in and Play answered with success.
grep -F 'ExecuteScript' "$gunluk" | grep -qF '__norelKopruYanit(1, true, ' || hata "giriş başarısız"
grep -F 'ExecuteScript' "$gunluk" | grep -qF '__norelKopruYanit(2, true, ' || hata "oyun başlatılamadı"
# The stand-in client ran, started in the game folder: its report (NUL-
# separated fields, the working folder first) came out of the launcher's
# standard output, which it inherits.
touch "$kok/istemci_dur"
bekle "istemcinin raporu" grep -qaF "$(windows_yolu "$oyun")" "$kok/cikti.txt"

echo "launcher.exe uçtan uca: tamam"
