#!/bin/bash
# norel-komut in both packages: the Debian package puts it in the program
# folder beside the launcher (which `norelvivoze` copies into the player's
# game folder), the portable archive at the top of its game folder; there,
# stripped like the launcher, it answers a request.
#   paket_testi.sh PAKET_KLASORU
set -euo pipefail
paketler=${1:?paket klasörü gerekli}
t=$(mktemp -d /tmp/norel-komut-paket-XXXXXX)
trap 'rm -rf "$t"' EXIT
hata() { echo "HATA: $*" >&2; exit 1; }

dpkg -x "$paketler"/norelvivoze_*.deb "$t/deb"
program=$(dirname "$(find "$t/deb/usr" -path '*/norelvivoze/launcher' -type f)")
[[ -x $program/norel-komut ]] || hata "pakette launcher'ın yanında norel-komut yok: $(ls "$program")"

mkdir "$t/tgz"
tar xzf "$paketler"/norelvivoze-*.tar.gz -C "$t/tgz"
komut=$t/tgz/NorelVivoze/norel-komut
[[ -f $komut && -x $komut ]] || hata "taşınabilir klasörde norel-komut yok ya da çalıştırılamaz"
! readelf -S "$komut" | grep -q '\.debug_info' || hata "norel-komut hata ayıklama bilgisi taşıyor"

mkdir "$t/ev"
cevap=$(printf '{"komut":"kayitli_cihaz_var"}\n' |
  HOME=$t/ev XDG_CONFIG_HOME=$t/ev/.config XDG_DATA_HOME=$t/ev/.local/share "$komut")
[[ $cevap == '{"ok":false}' ]] || hata "beklenmeyen cevap: $cevap"
echo "norel-komut iki pakette de yerinde"
