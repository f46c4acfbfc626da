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
command -v xvfb-run >/dev/null || { echo "xvfb-run gerekli (Debian paketi: xvfb)" >&2; exit 1; }
command -v dbus-run-session >/dev/null || { echo "dbus-run-session gerekli (Debian paketi: dbus)" >&2; exit 1; }

if [ ! -f "$derleme/CMakeCache.txt" ]; then
  cmake -S "$kok" -B "$derleme" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# The window benchmark needs the launcher itself.
cmake -S "$kok" -B "$derleme" -DNOREL_KABUK=ON >/dev/null
cmake --build "$derleme" --target olcumler -j2

if [ "${NOREL_OLCUM_HIZLI:-0}" = 1 ]; then
  kontrol=(2000 3); olcek=(20000 2); ozet=(64 2); indirme=(128 2); liste=(10000 5); bellek=(10000); metin=(10000 5); pencere=(2 5); ilerleme=(64)
else
  kontrol=(20000 7); olcek=(200000 3); ozet=(1024 3); indirme=(1024 3); liste=(100000 15); bellek=(100000); metin=(100000 15); pencere=(7 5); ilerleme=(1024)
fi

sonuclar="$(mktemp)"
trap 'rm -f "$sonuclar"' EXIT
b="$derleme/bench/guncelleme"
# The check is measured on two processors, the player's machine of the goal
# (this one may have many more, shared with others). kontrol_olcumu then
# places itself: every baseline on the first of them; the normal check once
# there (for reference: a scan worker placed by the scheduler alone once
# swung that ratio between 1.03 and 1.65, so every thread of the check now
# places itself) and once on both, where its look at the folder and the
# reading of the cache's records overlap; the full check once on that
# processor (the single-core reference) and once on both, its workers
# being one per processor it may use; the first normal check without a
# cache (20,000 small files and the large ones, every file read) the same
# way. The same for 200,000 files:
# the ratios must hold as the game grows. The memory peaks run on the two
# processors too, so the full check's figure is two workers' buffers. The
# digest's throughput runs on the first of them alone (see below). The
# others keep the whole machine: the download runs server, client and
# md5sum side by side, and the list and text figures were steadier unpinned.
iki_islemci=()
bir_islemci=()
if command -v taskset >/dev/null; then
  islemciler="$(awk '/^Cpus_allowed_list/ {
    n = split($2, parca, ","); k = 0
    for (i = 1; i <= n && k < 2; i++) {
      split(parca[i], ab, "-"); son = (ab[2] == "" ? ab[1] : ab[2])
      for (c = ab[1]; c <= son && k < 2; c++) { printf "%s%d", (k ? "," : ""), c; k++ }
    }
  }' /proc/self/status)"
  [ -n "$islemciler" ] && iki_islemci=(taskset -c "$islemciler") && bir_islemci=(taskset -c "${islemciler%%,*}")
fi
"${iki_islemci[@]}" "$b/kontrol_olcumu" "${kontrol[@]}" | tee -a "$sonuclar"
"${iki_islemci[@]}" "$b/kontrol_olcumu" "${olcek[@]}" olcek | tee -a "$sonuclar"
# The digest's throughput on one processor, against the bare loop on the
# same one: run on the whole machine, the full check's workers (one per
# processor) would make this a measure of the processor count.
"${bir_islemci[@]}" "$b/ozet_olcumu" "${ozet[@]}" | tee -a "$sonuclar"
"$b/indirme_olcumu" "${indirme[@]}" | tee -a "$sonuclar"
"$b/liste_olcumu" "${liste[@]}" | tee -a "$sonuclar"
"${iki_islemci[@]}" "$b/bellek_olcumu" "${bellek[@]}" | tee -a "$sonuclar"
"$derleme/bench/metin/metin_olcumu" "${metin[@]}" | tee -a "$sonuclar"
# The window under a virtual display and its own session bus; the bus's and
# the keyring's chatter on standard error goes to a file.
pencere_gunlugu="$derleme/pencere_olcumu.log"
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
  "$derleme/bench/pencere/pencere_olcumu" "${pencere[@]}" 2>"$pencere_gunlugu" | tee -a "$sonuclar" ||
  { echo "pencere ölçümü başarısız, ayrıntı: $pencere_gunlugu" >&2; exit 1; }
# Progress on the page during a 1 GiB download, in the window as well.
ilerleme_gunlugu="$derleme/ilerleme_olcumu.log"
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
  "$derleme/bench/ilerleme/ilerleme_olcumu" "${ilerleme[@]}" 2>"$ilerleme_gunlugu" | tee -a "$sonuclar" ||
  { echo "ilerleme ölçümü başarısız, ayrıntı: $ilerleme_gunlugu" >&2; exit 1; }

echo
echo "== Özet =="
{
  printf 'ÖLÇÜM\tDEĞER\tHEDEF\tDURUM\n'
  grep '^SONUC' "$sonuclar" | cut -f2-
} | column -t -s $'\t'
