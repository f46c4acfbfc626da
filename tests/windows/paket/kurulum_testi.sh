#!/bin/bash
# The Windows installer under Wine, as a player or an administrator's script
# uses it silently:
#   kurulum_testi.sh KURULUM_EXE SURUM ANA_PROGRAM PAKETLENEN_KOMUT HIZMET_BENZETICI WINE WINE_ONEKI
# SURUM is the project's version, ANA_PROGRAM the program the shortcuts
# start (launcher.exe, or norel-komut.exe while the build has no launcher),
# PAKETLENEN_KOMUT the norel-komut.exe the installer carries.
# The run, in the shared test prefix:
#   - refusals: a folder with other files in it, a folder the player cannot
#     write; exit status 2 and nothing installed or registered;
#   - `/S /D=` into a folder with blanks and Turkish letters: the programs,
#     the uninstaller, the Start-menu and desktop shortcuts, the per-user
#     uninstall key with its values;
#   - norel-komut.exe from the installed folder updates it against the
#     service simulator;
#   - a second installation (no /D: the registered folder) keeps the game
#     files and the verification cache, and one over a running
#     norel-komut.exe puts the new copy in place while the old one runs on;
#   - the silent uninstallation removes the programs, the shortcuts and the
#     key, keeps the game files and the remembered device;
#   - with nothing registered, `/S` alone installs into
#     %LOCALAPPDATA%\ZiverEvorovez\NorelVivoze.
set -euo pipefail

kurulum=${1:?kurulum programı gerekli}
surum=${2:?sürüm gerekli}
ana_program=${3:?ana program adı gerekli}
paketlenen_komut=${4:?paketlenen norel-komut.exe gerekli}
benzetici=${5:?hizmet_benzetici yolu gerekli}
wine=${6:?wine gerekli}
export WINEPREFIX=${7:?Wine öneki gerekli}
# No menu entries of the Linux desktop from the shortcuts, no window.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
bekleme_suresi=${BEKLEME_SURESI:-120}

kok=$(mktemp -d /tmp/norel-kurulum-XXXXXX)
benzetici_pid="" komut_pid=""
hata() { echo "HATA: $*" >&2; exit 1; }
source "$(dirname "$0")/../../destek/bekle.sh"
sonunda_temizle "$kok" komut_pid benzetici_pid

windows_yolu() { local y=${1//\//\\}; echo "Z:$y"; }
anahtar='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NorelVivoze'
# The user's folders of the prefix, as the shell names them for this user.
kullanici=$WINEPREFIX/drive_c/users/$(id -un)
[[ -d $kullanici ]] || kullanici=$(ls -d "$WINEPREFIX"/drive_c/users/* | grep -v '/Public$' | head -1)
baslat_menusu="$kullanici/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Norel Vivoze.lnk"
masaustu="$kullanici/Desktop/Norel Vivoze.lnk"
uygulama_verisi=$kullanici/AppData/Roaming/ZiverEvorovez
varsayilan=$kullanici/AppData/Local/ZiverEvorovez/NorelVivoze

# kur [FOLDER]: the installer, silent, into FOLDER (a Windows path); its exit
# status. The installer reads /D= only unquoted and last on its command line,
# as a player types it; Wine would quote an argument with blanks, so the line
# goes through cmd.exe, which waits for the installer and hands on its status.
cp "$kurulum" "$kok/kurulum.exe"
kur() {
  local satir
  satir="$(windows_yolu "$kok/kurulum.exe") /S${1:+ /D=$1}"
  # Wine's services started meanwhile outlive the installer: they must not
  # hold the running program's input (fd 3) open.
  "$wine" cmd /c "$satir" </dev/null >/dev/null 2>&1 3>&-
}
# The uninstaller runs from a copy of itself in the temporary folder, and the
# program started ends at once: its work is done when the registration and the
# uninstaller itself are gone.
kaldir() {  # game folder
  "$wine" "$1/kaldir.exe" /S </dev/null >/dev/null 2>&1 || hata "kaldırıcı başlamadı"
  kaldirildi() { [[ ! -e $1/kaldir.exe ]] && ! anahtari_oku; }
  bekle "kaldırmanın bitmesi" kaldirildi "$1"
}
# The uninstall key as `reg export` writes it (UTF-16), into $kok/anahtar.txt
# as "name=value" lines; false when there is no key.
anahtari_oku() {
  rm -f "$kok/anahtar.reg"
  "$wine" reg export "$anahtar" "$(windows_yolu "$kok/anahtar.reg")" /y </dev/null >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$kok/anahtar.reg" | tr -d '\r' | sed -n 's/^"\([^"]*\)"=\(.*\)$/\1=\2/p' >"$kok/anahtar.txt"
}
deger() { sed -n "s/^$1=//p" "$kok/anahtar.txt"; }
# A .reg text value: quoted, backslashes and quotes escaped.
reg_metni() {
  local y=${1//\\/\\\\}
  y=${y//\"/\\\"}
  echo "\"$y\""
}
# The game files (everything but the programs the installer brings) with
# their digests and times: what an installation must leave as it was.
oyun_durumu() {
  (cd "$1" && find . -type f ! -name '*.exe' ! -name '*.exe.eski' ! -path './lisans/*' -printf '%P %s %T@\n' | sort &&
    find . -type f ! -name '*.exe' ! -name '*.exe.eski' ! -path './lisans/*' -exec md5sum {} + | sort)
}

# What an earlier broken run left in the test prefix goes first.
"$wine" reg delete "$anahtar" /f </dev/null >/dev/null 2>&1 || true
rm -rf "$baslat_menusu" "$masaustu" "$varsayilan"

# ---------------------------------------------------------------- refusals
# A folder with someone else's files: the uninstaller could later delete the
# game folder as a whole, so the installer does not take it.
baska=$kok/Belgelerim
mkdir -p "$baska"
echo 'tez' >"$baska/tez.docx"
durum=0
kur "$(windows_yolu "$baska")" || durum=$?
((durum == 2)) || hata "dolu bir klasöre kurulum: çıkış durumu $durum"
[[ $(ls -A "$baska") == tez.docx ]] || hata "dolu klasöre dosya yazıldı: $(ls -A "$baska")"
# A folder the player cannot make or write: /proc takes no folder, not even
# from root.
durum=0
kur "$(windows_yolu /proc/norel-kurulum-testi)" || durum=$?
((durum == 2)) || hata "yazılamayan klasöre kurulum: çıkış durumu $durum"
! anahtari_oku || hata "reddedilen kurulum kaydedildi"
[[ ! -e $baslat_menusu ]] || hata "reddedilen kurulum kısayol bıraktı"
echo "reddedilenler: dolu klasör, yazılamayan klasör"

# ---------------------------------------------------------------- first installation
oyun="$kok/Oyun Klasörü/Norel Vivoze ŞĞÜİÖÇ ışğüöç"
oyun_windows=$(windows_yolu "$oyun")
kur "$oyun_windows" || hata "kurulum başarısız: $?"
for f in "$ana_program" norel-komut.exe kaldir.exe lisans/OFL-Inter.txt lisans/OFL-Cinzel.txt; do
  [[ -f $oyun/$f ]] || hata "kurulmadı: $f"
done
[[ -z $(find "$oyun" -name '.norel-*') ]] || hata "yazma denemesi dosyası kaldı"
cmp -s "$oyun/norel-komut.exe" "$paketlenen_komut" ||
  hata "kurulan norel-komut.exe paketlenenle aynı değil"
[[ -f $baslat_menusu ]] || hata "Başlat menüsü kısayolu yok: $baslat_menusu"
[[ -f $masaustu ]] || hata "masaüstü kısayolu yok: $masaustu"
# A shortcut stores its target's path as UTF-16 text.
for k in "$baslat_menusu" "$masaustu"; do
  python3 -c 'import sys; sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())' \
    "$k" "$oyun_windows\\$ana_program" || hata "kısayolun hedefi $oyun_windows\\$ana_program değil: $k"
done

anahtari_oku || hata "kaldırma anahtarı yok"
beklenen=(
  "DisplayName=\"Norel Vivoze\""
  "DisplayVersion=\"$surum\""
  "Publisher=\"Norel Vivoze\""
  "InstallLocation=$(reg_metni "$oyun_windows")"
  "DisplayIcon=$(reg_metni "$oyun_windows\\$ana_program,0")"
  "UninstallString=$(reg_metni "\"$oyun_windows\\kaldir.exe\"")"
  "QuietUninstallString=$(reg_metni "\"$oyun_windows\\kaldir.exe\" /S")"
  "NoModify=dword:00000001"
  "NoRepair=dword:00000001"
)
for b in "${beklenen[@]}"; do
  ad=${b%%=*}
  istenen=${b#*=}
  [[ $(deger "$ad") == "$istenen" ]] || hata "$ad: $(deger "$ad") (beklenen $istenen)"
done
# The estimated size in KiB: at least the programs' size.
boyut=$(( $(du -sk --apparent-size "$oyun" | cut -f1) ))
kib=$((16#$(deger EstimatedSize | sed 's/^dword://')))
((kib > 0 && kib <= boyut + 4 && kib * 2 >= boyut)) || hata "EstimatedSize $kib KiB, klasör $boyut KiB"
echo "kuruldu: $oyun_windows (anahtar, kısayollar, $kib KiB)"

# ---------------------------------------------------------------- update with norel-komut.exe
"$benzetici" --port 0 --port-dosyasi "$kok/port" --demo --ebeveyni-izle >"$kok/benzetici.txt" 2>&1 &
benzetici_pid=$!
bekle "benzeticinin portu" test -s "$kok/port"
adres=http://127.0.0.1:$(cat "$kok/port")
bekle "benzeticinin sağlığı" curl -sf -o /dev/null "$adres/_yonetim/saglik"
komut() {  # request lines on standard input; the answer lines out
  (cd "$kok" && RAZER_IVA=$adres VADEZ_IRAZ=$adres/patch "$wine" "$oyun/norel-komut.exe" 2>"$kok/hata.txt") ||
    hata "norel-komut: $(cat "$kok/hata.txt")"
}
rapor=$(echo '{"komut":"guncelleme_kontrol","argumanlar":{"tam":false}}' | komut | jq -c '.ok')
adet=$(jq '.eksik | length' <<<"$rapor")
((adet > 0)) || hata "güncelleme denetimi: $rapor"
sonuc=$(jq -cn --argjson r "$rapor" '{komut:"guncellemeyi_uygula",argumanlar:{rapor:$r}}' | komut | tail -1)
[[ $sonuc == "{\"ok\":$adet}" ]] || hata "güncelleme: $sonuc"
[[ -f $oyun/norel_dogrulama.json ]] || hata "doğrulama önbelleği yazılmadı"
while IFS=$'\t' read -r ad md5; do
  ad=${ad//\\//}
  [[ $(md5sum <"$oyun/$ad" | cut -d' ' -f1) == "$md5" ]] || hata "inen dosya farklı: $ad"
done < <(curl -sf "$adres/patch/" | jq -r '.[] | select(.delete != 1) | [.name, .md5] | @tsv')
echo "güncellendi: $adet dosya"

# ---------------------------------------------------------------- installing again
once=$(oyun_durumu "$oyun")
rm -f "$masaustu"
kur || hata "ikinci kurulum başarısız: $?"
[[ $(oyun_durumu "$oyun") == "$once" ]] ||
  hata "ikinci kurulum oyun dosyalarına ya da önbelleğe dokundu: $(diff <(echo "$once") <(oyun_durumu "$oyun"))"
anahtari_oku && [[ $(deger InstallLocation) == "$(reg_metni "$oyun_windows")" ]] || hata "ikinci kurulum başka yere gitti"
[[ -f $masaustu && -f $oyun/kaldir.exe ]] || hata "ikinci kurulum kısayolu ya da kaldırıcıyı yazmadı"
[[ $(find "$kok" -name norel-komut.exe | wc -l) == 1 ]] || hata "ikinci kurulum başka bir klasöre de yazdı"

# Over a running norel-komut.exe: the installation succeeds, the new copy is
# in place under the program's name, the old one answers on.
mkfifo "$kok/girdi"
exec 3<>"$kok/girdi"
# Only this script holds the pipe's write end (fd 3), so closing it ends the
# program's input.
(exec 3>&-; cd "$kok" && RAZER_IVA=$adres exec "$wine" "$oyun/norel-komut.exe" <"$kok/girdi" >"$kok/acik.txt" 2>&1) &
komut_pid=$!
echo '{"komut":"sunucu_durumu"}' >&3
bekle "açık norel-komut'un ilk yanıtı" grep -q '"ok"' "$kok/acik.txt"
kur || hata "açık program üzerine kurulum başarısız: $?"
cmp -s "$oyun/norel-komut.exe" "$paketlenen_komut" ||
  hata "açık programın yerine yenisi konmadı"
# The running program's file went aside, under a name of its own.
[[ -f $oyun/norel-komut.exe.eski ]] || hata "açık program kenara alınmadı: $(ls "$oyun")"
echo '{"komut":"sunucu_durumu"}' >&3
iki_yanit() { [[ $(grep -c '"ok"' "$kok/acik.txt") == 2 ]]; }
bekle "açık norel-komut'un ikinci yanıtı" iki_yanit
exec 3>&-
bekle "açık norel-komut'un bitmesi" bash -c "! kill -0 $komut_pid 2>/dev/null"
komut_pid=""
[[ $(oyun_durumu "$oyun") == "$once" ]] ||
  hata "üçüncü kurulum oyun dosyalarına dokundu: $(diff <(echo "$once") <(oyun_durumu "$oyun"))"
echo "yeniden kurulum: oyun dosyaları ve önbellek yerinde, açık program değiştirildi"

# ---------------------------------------------------------------- uninstallation
# The remembered device of this Windows user, outside the game folder.
cihaz_vardi=1
[[ -f $uygulama_verisi/cihaz.bin ]] || { cihaz_vardi=0; mkdir -p "$uygulama_verisi"; echo 'cihaz' >"$uygulama_verisi/cihaz.bin"; }
cihaz_once=$(md5sum <"$uygulama_verisi/cihaz.bin")
# What an update set aside while the program ran, never started again
# since: it goes with the programs.
kenarda=norel-komut.exe.0123456789abcdef.norel_kenarda
cp "$oyun/norel-komut.exe" "$oyun/$kenarda"
kaldir "$oyun"
for f in launcher.exe norel-komut.exe kaldir.exe launcher.exe.eski norel-komut.exe.eski "$kenarda" lisans; do
  [[ ! -e $oyun/$f ]] || hata "kaldırılmadı: $f"
done
[[ ! -e $baslat_menusu && ! -e $masaustu ]] || hata "kısayollar kaldırılmadı"
[[ $(oyun_durumu "$oyun") == "$once" ]] || hata "sessiz kaldırma oyun dosyalarını sildi"
[[ $(md5sum <"$uygulama_verisi/cihaz.bin") == "$cihaz_once" ]] || hata "kaldırma hatırlanan cihaza dokundu"
((cihaz_vardi)) || rm -f "$uygulama_verisi/cihaz.bin"
echo "kaldırıldı: programlar, kısayollar, anahtar; oyun dosyaları ve cihaz yerinde"

# ---------------------------------------------------------------- the default folder
kur || hata "varsayılan klasöre kurulum başarısız: $?"
[[ -f $varsayilan/$ana_program && -f $varsayilan/kaldir.exe ]] || hata "varsayılan klasöre kurulmadı"
kaldir "$varsayilan"
[[ ! -e $varsayilan ]] || hata "boş kalan oyun klasörü silinmedi: $(ls -A "$varsayilan")"
echo "TAMAM"
