#!/bin/sh
# Runs the given test program with a real Secret Service: call it inside
# dbus-run-session; it starts a fresh gnome-keyring (secrets component, login
# keyring unlocked) whose files, like the test's own, live in a temporary home.
set -u
gecici=$(mktemp -d) || exit 1
export HOME="$gecici"
export XDG_DATA_HOME="$gecici/veri" XDG_CONFIG_HOME="$gecici/ayar" XDG_CACHE_HOME="$gecici/onbellek"
export XDG_RUNTIME_DIR="$gecici/calisma"
mkdir -m 700 "$XDG_RUNTIME_DIR"
if ! printf test | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null; then
  echo "gnome-keyring-daemon did not start" >&2
  rm -rf "$gecici"
  exit 1
fi
# The daemon returns before it owns its bus name; a request sent meanwhile
# would start a second, locked keyring through D-Bus activation.
hazir=0
for _ in $(seq 200); do
  if gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
       --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; then
    hazir=1
    break
  fi
  sleep 0.05
done
if [ "$hazir" != 1 ]; then
  echo "gnome-keyring-daemon never took org.freedesktop.secrets" >&2
  rm -rf "$gecici"
  exit 1
fi
"$@"
sonuc=$?
rm -rf "$gecici"
exit $sonuc
