#!/usr/bin/env bash
# Checks the layering of the sources, installs what is missing, builds, and
# runs every test suite of the launcher:
#   scripts/katman_denetimi.sh  which layer may include what, and
#                tests/katman/katman_denetimi_test.sh, which plants each kind of
#                forbidden include and wants the check to fail (together
#                counted as one test in the closing line)
#   build/       the launcher and all tests (window tests under Xvfb included)
#   build-asan/  the core and its tests again under AddressSanitizer + UBSan
#   build-fuzz/  the readers' libFuzzer targets (clang), each run for
#                NOREL_FUZZ_SURE seconds (30 by default) over its seeds
#   build-win/   the Windows build (mingw-w64 cross compiler), its tests
#                run under Wine
#   tests/page   the page in headless Chromium
# Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")"

echo "== katman denetimi"
katman_hatasi=0
./scripts/katman_denetimi.sh || katman_hatasi=1
./tests/katman/katman_denetimi_test.sh || katman_hatasi=1

./scripts/kur.sh || exit 1

paralel=$(nproc)
gunluk=$(mktemp -d)
trap 'rm -rf "$gunluk"' EXIT
basarisiz=$katman_hatasi

yapilandir_ve_derle() {  # klasor, cmake seçenekleri…
  local klasor=$1
  shift
  cmake -S . -B "$klasor" -G Ninja "$@" >"$gunluk/cmake-$klasor.log" 2>&1 || { cat "$gunluk/cmake-$klasor.log"; return 1; }
  cmake --build "$klasor" -j "$paralel"
}

ctest_calistir() {  # klasor, ctest seçenekleri…
  local klasor=$1
  shift
  ctest --test-dir "$klasor" --output-on-failure -j "$paralel" "$@" 2>&1 | tee "$gunluk/ctest-$klasor.log"
  return "${PIPESTATUS[0]}"
}

echo "== derleme: build"
if yapilandir_ve_derle build -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  echo "== testler: build"
  ctest_calistir build || basarisiz=1
else
  echo "derleme başarısız: build"
  basarisiz=1
fi

echo "== derleme: build-asan (AddressSanitizer + UBSan)"
if yapilandir_ve_derle build-asan -DCMAKE_BUILD_TYPE=Debug -DNOREL_SANITIZE=ON -DNOREL_KABUK=OFF; then
  echo "== testler: build-asan"
  # Sanitizer reports fail the run; the long time-limit tests already ran above,
  # and address-space limits leave no room for the sanitizer's shadow memory.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest_calistir build-asan -LE "yavas|e2e|olcum|adres_siniri" || basarisiz=1
else
  echo "derleme başarısız: build-asan"
  basarisiz=1
fi

echo "== derleme: build-fuzz (libFuzzer + ASan + UBSan, clang)"
if yapilandir_ve_derle build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOREL_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16; then
  echo "== testler: build-fuzz (her hedef ${NOREL_FUZZ_SURE:-30} s)"
  ctest_calistir build-fuzz -L fuzz || basarisiz=1
else
  echo "derleme başarısız: build-fuzz"
  basarisiz=1
fi

echo "== derleme: build-win (mingw-w64; testler Wine altında)"
# norel-komut.exe's end-to-end test runs against the simulator built above.
if yapilandir_ve_derle build-win -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DNOREL_BENZETICI="$PWD/build/tools/benzetici/hizmet_benzetici"; then
  echo "== testler: build-win"
  ctest_calistir build-win || basarisiz=1
else
  echo "derleme başarısız: build-win"
  basarisiz=1
fi

if [ -f tests/page/package.json ]; then
  echo "== testler: sayfa (headless Chromium)"
  (cd tests/page && npm test) 2>&1 | tee "$gunluk/sayfa.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || basarisiz=1
fi

# One closing line over all suites; the layer check counts as one test.
gecen=$((1 - katman_hatasi))
kalan=$katman_hatasi
for f in "$gunluk"/ctest-*.log; do
  [ -f "$f" ] || continue
  satir=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$f" | tail -1)
  if [ -n "$satir" ]; then
    toplam=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$satir")
    hata=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$satir")
    gecen=$((gecen + toplam - hata))
    kalan=$((kalan + hata))
  fi
done
if [ -f "$gunluk/sayfa.log" ]; then
  p=$(grep -E "^# pass [0-9]+" "$gunluk/sayfa.log" | tail -1 | awk '{print $3}')
  f=$(grep -E "^# fail [0-9]+" "$gunluk/sayfa.log" | tail -1 | awk '{print $3}')
  gecen=$((gecen + ${p:-0}))
  kalan=$((kalan + ${f:-0}))
fi
echo "toplam: $gecen passed, $kalan failed"
if [ "$basarisiz" -ne 0 ] && [ "$kalan" -eq 0 ]; then
  echo "bir derleme ya da test takımı başarısız oldu"
fi
exit "$basarisiz"
