#!/usr/bin/env bash
# Runs one fuzz target for a bounded time:
#   calistir.sh <fuzzer> <seed folder> <findings folder> [dictionary]
# The seeds are copied to a scratch folder that takes the new inputs, so the
# committed seeds never change. NOREL_FUZZ_SURE sets the seconds (30 unless
# the build was configured with another value). Exits non-zero on a crash,
# leak, hang (10 s for one input), memory blow-up or sanitizer report; the
# input that did it is kept in the findings folder.
set -uo pipefail
hedef=$1
tohumlar=$2
bulgular=$3
sozluk=${4:-}
sure=${NOREL_FUZZ_SURE:-${NOREL_FUZZ_SURE_VARSAYILAN:-30}}

# Memory-backed scratch where there is one: the record-file and cache
# targets write and fsync a file for every input.
taban=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && taban=/dev/shm
calisma=$(mktemp -d "$taban/norel-fuzz-calisma.XXXXXX") || exit 1
trap 'rm -rf "$calisma"' EXIT
mkdir -p "$calisma/derlem" "$calisma/tmp" "$bulgular"
cp -R "$tohumlar"/. "$calisma/derlem/"

secenekler=(-max_total_time="$sure" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
  -artifact_prefix="$bulgular/")
[ -n "$sozluk" ] && secenekler+=(-dict="$sozluk")

echo "fuzz: $(basename "$hedef"), $sure s, $(find "$tohumlar" -type f | wc -l) tohum"
TMPDIR="$calisma/tmp" \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$hedef" "${secenekler[@]}" "$calisma/derlem"
durum=$?
if [ "$durum" -ne 0 ]; then
  echo "fuzz: $(basename "$hedef") başarısız (çıkış $durum); bulunan girdi: $bulgular/"
  echo "fuzz: yeniden oynatmak için: $hedef <dosya>"
fi
exit "$durum"
