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
  # packages and their checks; the Windows installer (makensis with its
  # 64-bit stubs from nsis-common)
  dpkg-dev desktop-file-utils appstream lintian nsis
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

# The WebView2 SDK for the Windows window: restored from NuGet at one pinned
# version into .bagimlilik/nuget (never committed), its package checked
# against the SHA-512 written here. The Windows build includes WebView2.h from
# there; the loader tests use the package's WebView2Loader.dll as an oracle.
webview2_surum=1.0.3719.77
webview2_sha512='Cpq7EGgijiCN0lg1RlTZuZcRkzyo/USU9cEJMSPh6FG4PLjmTEpJ5NKuJqQ06ONnVVARCcTLf31IjjhFJUrApw=='
webview2_klasor=.bagimlilik/nuget/microsoft.web.webview2/$webview2_surum
if [ ! -f "$webview2_klasor/build/native/include/WebView2.h" ]; then
  command -v dotnet >/dev/null 2>&1 || { echo "kur: dotnet bulunamadı (WebView2 SDK'sı NuGet'ten onunla alınır)" >&2; exit 1; }
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
    dotnet restore scripts/webview2/webview2.csproj --packages .bagimlilik/nuget \
      -p:BaseIntermediateOutputPath="$PWD/.bagimlilik/obj/" -nologo -v q
fi
webview2_paket=$webview2_klasor/microsoft.web.webview2.$webview2_surum.nupkg
if [ "$(openssl dgst -sha512 -binary "$webview2_paket" | base64 -w0)" != "$webview2_sha512" ]; then
  echo "kur: WebView2 SDK paketinin SHA-512 özeti beklenen değil: $webview2_paket" >&2
  rm -rf "$webview2_klasor"
  exit 1
fi

# Browser tests drive Debian's chromium through playwright-core.
if [ -f tests/page/package-lock.json ]; then
  if [ ! -d tests/page/node_modules ] || [ tests/page/package-lock.json -nt tests/page/node_modules/.package-lock.json ]; then
    (cd tests/page && npm ci --no-audit --no-fund)
  fi
fi
