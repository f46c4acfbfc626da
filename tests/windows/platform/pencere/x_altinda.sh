#!/bin/bash
# Runs a command under an Xvfb of its own for Wine's windows:
#   x_altinda.sh WINE_ONEKI KOMUT...
# Wine's desktop process belongs to the prefix's server and stays bound to
# the display it started with: the command starts only once the prefix's
# server has ended (no Wine program of another test still runs), and the
# server is waited for again before this Xvfb goes away.
set -uo pipefail
export WINEPREFIX=${1:?Wine öneki gerekli}
shift
wineserver -w
exec xvfb-run -a -s "-screen 0 1280x800x24" bash -c '"$@"; durum=$?; wineserver -w; exit $durum' x_altinda "$@"
