#!/usr/bin/env bash
# Installs what the launcher needs to build, run and test on Debian 12.
# Safe to run again: it only asks apt for packages that are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

paketler=(
  # build
  cmake ninja-build g++ pkg-config
  # fuzz build: clang with libFuzzer and the sanitizer runtimes
  clang-16 libclang-rt-16-dev
  # launcher
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libssl-dev ca-certificates
  libicu-dev libbrotli-dev libsecret-1-dev
  # service simulator and tests
  nlohmann-json3-dev libgtest-dev
  xvfb xauth xdotool x11-utils imagemagick dbus at-spi2-core gnome-keyring libglib2.0-bin jq
  chromium python3 python3-gi gir1.2-gtk-3.0 gir1.2-atspi-2.0 curl
  # the https test: its certificates and TLS servers
  openssl
  # benchmarks: the JSON parser the patch-list reader is measured against
  libsimdjson-dev
  # packages and their checks
  dpkg-dev desktop-file-utils appstream lintian
  # the Windows game client on Linux (Wine with its 64-bit loader) and the
  # cross compiler that builds the Windows stand-in client
  wine wine64 g++-mingw-w64-x86-64-posix
  # the Windows build's tests: GoogleTest's sources, built with the cross
  # compiler
  googletest
)
# The machine's own Node.js comes with npm; Debian's is only a fallback.
command -v npm >/dev/null 2>&1 || paketler+=(nodejs npm)

eksik=()
for p in "${paketler[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || eksik+=("$p")
done

if ((${#eksik[@]})); then
  echo "kur: eksik paketler kuruluyor: ${eksik[*]}"
  sudo_komutu=()
  [ "$(id -u)" -eq 0 ] || sudo_komutu=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_komutu[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  "${sudo_komutu[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${eksik[@]}"
fi

# Browser tests drive Debian's chromium through playwright-core.
if [ -f tests/page/package-lock.json ]; then
  if [ ! -d tests/page/node_modules ] || [ tests/page/package-lock.json -nt tests/page/node_modules/.package-lock.json ]; then
    (cd tests/page && npm ci --no-audit --no-fund)
  fi
fi
