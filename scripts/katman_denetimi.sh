#!/usr/bin/env bash
# The layering rules the build cannot see, checked on the sources:
#   - system headers (POSIX, Linux, GTK/GLib, WebKit, libsecret) only under
#     src/platform/linux/: everything else builds for any system;
#   - nothing below src/lib/ includes "lib/…": the application sits on top.
# Prints every offending line and exits 1 when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

sistem='#\s*include\s*<(unistd|fcntl|pthread|dirent|spawn|signal|poll|dlfcn|pwd|grp|termios|syslog|libgen|fnmatch|glob|sched|semaphore|mqueue|netdb|ifaddrs|gtk|gdk|glib|gio|gobject|webkit2?|webkitgtk|JavaScriptCore|jsc|libsecret|sys|linux|asm|netinet|arpa)[/.>]'
hata=0

# Core, shell and application: every source file outside the Linux layer.
if grep -rnE "$sistem" src --include='*.cpp' --include='*.hpp' --include='*.h' | grep -v '^src/platform/linux/'; then
  echo "katman denetimi: sistem başlığı src/platform/linux/ dışında (yukarıda)" >&2
  hata=1
fi

if grep -rnE '#\s*include\s*"lib/' src --include='*.cpp' --include='*.hpp' --include='*.h' | grep -v '^src/lib/'; then
  echo "katman denetimi: src/lib/ altındaki bir modül uygulamayı içeriyor (yukarıda)" >&2
  hata=1
fi

[ "$hata" -eq 0 ] && echo "katman denetimi: temiz"
exit "$hata"
