#!/bin/bash
# The portable zip of the Windows build, made afresh by CPack into a folder
# of the test's own, as a player unpacks it: one archive with the version in
# its name, one folder NorelVivoze/ in it that is a game folder of its own
# (the programs at its top, stripped, the fonts' licences, nothing of the
# installer's), and every Windows program in it 64-bit.
#   tasinabilir_zip_testi.sh CPACK YAPI_KLASORU PAKET_KLASORU SURUM PROGRAM…
set -euo pipefail
cpack=${1:?cpack gerekli}
yapi=${2:?yapı klasörü gerekli}
paketler=${3:?paket klasörü gerekli}
surum=${4:?sürüm gerekli}
shift 4
programlar=("$@")
((${#programlar[@]})) || { echo "HATA: program adı gerekli" >&2; exit 2; }
hata() { echo "HATA: $*" >&2; exit 1; }

rm -rf "$paketler"
(cd "$yapi" && "$cpack" --config CPackConfig.cmake -B "$paketler" >"$paketler.log" 2>&1) ||
  { cat "$paketler.log" >&2; hata "cpack başarısız"; }
rm -f "$paketler.log"
zip=$paketler/NorelVivoze-$surum-windows-x64.zip
[[ -f $zip ]] || hata "zip yok: $(ls "$paketler")"
[[ $(find "$paketler" -maxdepth 1 -type f | wc -l) == 1 ]] || hata "başka paketler de yapıldı: $(ls "$paketler")"

t=$(mktemp -d /tmp/norel-zip-XXXXXX)
trap 'rm -rf "$t"' EXIT
python3 -m zipfile -e "$zip" "$t"
[[ $(ls -A "$t") == NorelVivoze ]] || hata "zip'in tek üst klasörü NorelVivoze olmalı: $(ls -A "$t")"
oyun=$t/NorelVivoze
beklenen=$(printf '%s.exe\n' "${programlar[@]}"; printf 'lisans/OFL-Cinzel.txt\nlisans/OFL-Inter.txt\n')
[[ $(cd "$oyun" && find . -type f -printf '%P\n' | sort) == "$(sort <<<"$beklenen")" ]] ||
  hata "zip'in içeriği: $(cd "$oyun" && find . -type f -printf '%P ')"
for p in "${programlar[@]}"; do
  basliklar=$(x86_64-w64-mingw32-objdump -h -f "$oyun/$p.exe")
  grep -q 'file format pei-x86-64' <<<"$basliklar" || hata "$p.exe 64 bit değil"
  ! grep -q '\.debug_' <<<"$basliklar" || hata "$p.exe hata ayıklama bilgisi taşıyor"
done
echo "TAMAM: $(basename "$zip"), $(du -k "$zip" | cut -f1) KiB"
