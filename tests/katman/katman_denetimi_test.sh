#!/usr/bin/env bash
# scripts/katman_denetimi.sh against forbidden includes planted one at a
# time into a copy of the sources: each must make it fail and be named in
# its output; the unchanged copy must pass.
set -uo pipefail
kok=$(cd "$(dirname "$0")/../.." && pwd)
kopya=$(mktemp -d)
trap 'rm -rf "$kopya"' EXIT
mkdir "$kopya/scripts"
cp "$kok/scripts/katman_denetimi.sh" "$kopya/scripts/"
cp -r "$kok/src" "$kopya/"

denetle() { "$kopya/scripts/katman_denetimi.sh" 2>&1; }

basarisiz=0
if ! cikti=$(denetle); then
  echo "BAŞARISIZ: değişmemiş kaynaklar temiz sayılmadı:" >&2
  echo "$cikti" >&2
  basarisiz=1
fi

# file | planted line | what it breaks
durumlar=(
  'src/ortak/metin.cpp|#include "platform/http.hpp"|ortak, platformu içeriyor'
  'src/ortak/json.cpp|#include "kabuk/olay.hpp"|ortak, kabuğu içeriyor'
  'src/ortak/json.cpp|#include <openssl/evp.h>|ortak, standart olmayan bir kitaplığı içeriyor'
  'src/platform/linux/lnx.surec.cpp|#include "oyun_kaydi/kayit_dosyasi.hpp"|Linux platformu, çekirdek modülü içeriyor'
  'src/platform/windows/win.surec.cpp|#include "oyun_kaydi/kayit_dosyasi.hpp"|Windows platformu, çekirdek modülü içeriyor'
  'src/platform/komut_satiri.cpp|#include "butunluk/kayit.hpp"|ara yüz, çekirdek modülü içeriyor'
  'src/platform/linux/lnx.klasor.cpp|#include "kabuk/olay.hpp"|sistem hizmeti, kabuğu içeriyor'
  'src/platform/linux/gtk.kabuk.cpp|#include "kimlik/cihaz_kimligi.hpp"|pencere arka ucu, çekirdek modülü içeriyor'
  'src/kabuk/olay.cpp|#include "kimlik/cihaz_kimligi.hpp"|kabuk, çekirdek modülü içeriyor'
  'src/kabuk/adres.cpp|#include "platform/linux/gtk.koken.hpp"|kabuk, pencere arka ucunu içeriyor'
  'src/kimlik/cihaz_kimligi.cpp|#include "oyun_kaydi/oyun_listesi.hpp"|kimlik, oyun_kaydi modülünü içeriyor'
  'src/oyun_kaydi/kayit_dosyasi.cpp|#include "butunluk/kayit.hpp"|oyun_kaydi, butunluk modülünü içeriyor'
  'src/butunluk/kontrol.cpp|#include "indirme/uygula.hpp"|butunluk, indirme modülünü içeriyor'
  'src/indirme/uygula.cpp|#include "lib/cekirdek.hpp"|indirme, uygulamayı içeriyor'
  'src/indirme/uygula.cpp|#include "hesap/giris.hpp"|indirme, hesap modülünü içeriyor'
  'src/hesap/giris.cpp|#include "lib/oyun_baslatma.hpp"|hesap, uygulamayı içeriyor'
  'src/lib/cekirdek.cpp|#include "lib/komut_satiri/oturum.hpp"|uygulama, ön yüzü içeriyor'
  'src/butunluk/tarama.cpp|#include "platform/linux/lnx.dosya.hpp"|çekirdek, ara yüz yerine Linux katmanını içeriyor'
  'src/lib/oyun_baslatma.cpp|#include "platform/windows/win.yardimci.hpp"|uygulama, ara yüz yerine Windows katmanını içeriyor'
  'src/butunluk/tarama.cpp|#include <unistd.h>|sistem başlığı Linux katmanı dışında'
  'src/hesap/durum.cpp|#include <curl/curl.h>|libcurl Linux katmanı dışında'
  'src/platform/windows/win.http.cpp|#include <curl/curl.h>|libcurl Windows katmanında'
  'src/kimlik/cihaz_kimligi.cpp|#include <windows.h>|Windows başlığı Windows katmanı dışında'
)
for durum in "${durumlar[@]}"; do
  IFS='|' read -r dosya satir neden <<<"$durum"
  if [ ! -f "$kopya/$dosya" ]; then
    echo "BAŞARISIZ: $dosya yok (durum: $neden)" >&2
    basarisiz=1
    continue
  fi
  cp "$kopya/$dosya" "$kopya/yedek"
  sed -i "1a $satir" "$kopya/$dosya"
  cikti=$(denetle)
  kod=$?
  mv "$kopya/yedek" "$kopya/$dosya"
  if [ "$kod" -ne 1 ] || ! grep -qF "$dosya:2:$satir" <<<"$cikti"; then
    echo "BAŞARISIZ: denetim yakalamadı: $neden ($dosya: $satir), çıkış $kod:" >&2
    echo "$cikti" >&2
    basarisiz=1
  fi
done
[ "$basarisiz" -eq 0 ] && echo "katman denetimi testi: ${#durumlar[@]} yasak içerme yakalandı"
exit "$basarisiz"
