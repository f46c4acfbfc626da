#!/bin/bash
# Sets up the Wine prefix that the Wine tests copy, once per test run: Wine's
# first set-up of a prefix (tens of seconds) then falls inside no test's own
# time limit. A prefix that is already set up is kept.
#   onek_hazirla.sh PREFIX
set -euo pipefail
onek=${1:?prefix folder required}
export WINEPREFIX=$onek WINEDEBUG=-all
# No window may ask anything during the set-up: .NET and the HTML engine are
# not installed into the test prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# One server for the whole run, started before any test: Windows programs
# that start together with no server running, or while one is shutting down,
# now and then never return from their exit. It ends by itself 30 s after the
# last program of the prefix.
# The prefix's services (started by the first program that needs them) live
# as long as the server and would hold a test's output open until then:
# they start here, with no output of any test.
sunucuyu_baslat() {
  wineserver -p30 </dev/null >/dev/null 2>&1 || true
  wineboot </dev/null >/dev/null 2>&1 || true
}
if [[ -f $onek/system.reg && -f $onek/.hazir ]]; then
  echo "prefix ready: $onek"
  sunucuyu_baslat
  exit 0
fi
rm -rf "$onek"
mkdir -p -m 700 "$onek"
baslangic=$SECONDS
wineboot -i
# The prefix's own server and services end before the tests copy it.
wineserver -w
touch "$onek/.hazir"
echo "prefix set up in $((SECONDS - baslangic)) s: $onek"
sunucuyu_baslat
