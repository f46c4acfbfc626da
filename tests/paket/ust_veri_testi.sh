#!/bin/bash
# The desktop entry and the AppStream metadata agree with each other and with
# the project: one application id (the entry's file name, its StartupWMClass,
# the metadata's id and launchable, the icon name), and the newest release,
# the changelog and the manual page name the project's version.
#   ust_veri_testi.sh GIRDI.desktop UST_VERI.metainfo.xml CHANGELOG MANUAL SURUM
set -euo pipefail
giris=${1:?} ust=${2:?} degisiklikler=${3:?} kilavuz=${4:?} surum=${5:?}
hata() { echo "HATA: $*" >&2; exit 1; }
deger() { sed -n "s/^$1=//p" "$giris"; }
oge() { grep -o "<$1[^>]*>[^<]*</$1>" "$ust" | head -1 | sed 's/<[^>]*>//g'; }

kimlik=$(basename "$giris" .desktop)
[[ $(deger StartupWMClass) == "$kimlik" ]] || hata "StartupWMClass $(deger StartupWMClass) != $kimlik"
[[ $(deger Icon) == "$kimlik" ]] || hata "Icon $(deger Icon) != $kimlik"
[[ $(oge id) == "$kimlik" ]] || hata "metainfo id $(oge id) != $kimlik"
[[ $(oge launchable) == "$kimlik.desktop" ]] || hata "launchable $(oge launchable)"
[[ $(oge icon) == "$kimlik" ]] || hata "metainfo icon $(oge icon)"
[[ $(basename "$ust") == "$kimlik.metainfo.xml" ]] || hata "metainfo dosya adı $(basename "$ust")"
[[ $(deger Name) == "$(oge name)" ]] || hata "adlar farklı: $(deger Name) / $(oge name)"

son_surum=$(grep -o '<release [^>]*version="[^"]*"' "$ust" | head -1 | sed 's/.*version="\([^"]*\)"/\1/')
[[ $son_surum == "$surum" ]] || hata "metainfo'nun son sürümü $son_surum, proje $surum"
[[ $(head -1 "$degisiklikler") == *"($surum)"* ]] || hata "changelog'un son sürümü: $(head -1 "$degisiklikler")"
grep -q "^\.TH .*\"Norel Vivoze $surum\"" "$kilavuz" || hata "kılavuz sayfasının sürümü $surum değil"
echo "TAMAM: $kimlik $surum"
