#!/usr/bin/env bash
# Builds and runs the update benchmarks and prints their figures as one table.
#
#   bench/calistir.sh [build folder]          (default: build-olcum, Release)
#
# Every figure is a ratio to a baseline measured in the same run on the same
# machine; on a busy machine run it twice and compare. The data (about 2 GiB
# at peak) goes to a temporary folder under $TMPDIR and is removed at the end.
# NOREL_OLCUM_HIZLI=1 runs small sizes, only to see that everything works.
set -euo pipefail

kok="$(cd "$(dirname "$0")/.." && pwd)"
derleme="${1:-$kok/build-olcum}"

command -v curl >/dev/null || { echo "curl gerekli (Debian paketi: curl)" >&2; exit 1; }
command -v md5sum >/dev/null || { echo "md5sum gerekli (coreutils)" >&2; exit 1; }

if [ ! -f "$derleme/CMakeCache.txt" ]; then
  cmake -S "$kok" -B "$derleme" -G Ninja -DNOREL_KABUK=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$derleme" --target olcumler -j2

if [ "${NOREL_OLCUM_HIZLI:-0}" = 1 ]; then
  kontrol=(2000 3); ozet=(64 2); indirme=(128 2); liste=(10000 5)
else
  kontrol=(20000 7); ozet=(1024 3); indirme=(1024 3); liste=(100000 15)
fi

sonuclar="$(mktemp)"
trap 'rm -f "$sonuclar"' EXIT
b="$derleme/bench/guncelleme"
"$b/kontrol_olcumu" "${kontrol[@]}" | tee -a "$sonuclar"
"$b/ozet_olcumu" "${ozet[@]}" | tee -a "$sonuclar"
"$b/indirme_olcumu" "${indirme[@]}" | tee -a "$sonuclar"
"$b/liste_olcumu" "${liste[@]}" | tee -a "$sonuclar"

echo
echo "== Özet =="
{
  printf 'ÖLÇÜM\tDEĞER\tHEDEF\tDURUM\n'
  grep '^SONUC' "$sonuclar" | cut -f2-
} | column -t -s $'\t'
