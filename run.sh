#!/usr/bin/env bash
# Sets up what is missing, builds, and opens the launcher against the bundled
# demo service (the service simulator on 127.0.0.1).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/kur.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
hedefler=(launcher hizmet_benzetici sahte_istemci)
# With Wine and the mingw-w64 compiler the demo client is a real Windows
# program, which the launcher starts through Wine as it would the game's own.
windows_istemci=""
if command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  hedefler+=(windows_istemci)
  windows_istemci=build/tests/windows_istemci/RarerAduvuz.exe
fi
cmake --build build -j "$(nproc)" --target "${hedefler[@]}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: açık bir masaüstü oturumu yok (DISPLAY boş). Pencereyi görmek için bir masaüstünde çalıştırın;"
  echo "        ekransız denemek için: xvfb-run -a ./run.sh"
  exit 1
fi

# The game folder is the folder that holds the launcher, so the demo gets its own.
demo=build/demo
mkdir -p "$demo/oyun"
cp build/launcher "$demo/oyun/launcher"
if [ -n "$windows_istemci" ] && [ -f "$windows_istemci" ]; then
  cp "$windows_istemci" "$demo/oyun/RarerAduvuz.exe"
  echo "run.sh: demo istemcisi bir Windows programı; Oyna onu Wine ile başlatır (ilk seferde Wine kendi klasörünü kurar, biraz sürer)."
else
  istemci=$(find build/tests -type f -name sahte_istemci -perm -u+x 2>/dev/null | head -1 || true)
  [ -z "$istemci" ] || cp "$istemci" "$demo/oyun/RarerAduvuz.exe"
  echo "run.sh: Wine ya da mingw-w64 yok; demo istemcisi bir Linux programı."
fi

rm -f "$demo/port"
build/tools/benzetici/hizmet_benzetici --demo --port 0 --port-dosyasi "$demo/port" --ebeveyni-izle &
benzetici=$!
trap 'kill "$benzetici" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$demo/port" ] && break
  sleep 0.1
done
port=$(cat "$demo/port")
echo "run.sh: demo hizmeti http://127.0.0.1:$port — kullanıcı: demo, parola: demo1234"

RAZER_IVA="http://127.0.0.1:$port" VADEZ_IRAZ="http://127.0.0.1:$port/patch" "$demo/oyun/launcher"
