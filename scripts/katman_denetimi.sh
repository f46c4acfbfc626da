#!/usr/bin/env bash
# The layering rules the build cannot see, checked on the sources:
#   - system headers (POSIX, Linux, GTK/GLib, WebKit, libsecret) only under
#     src/platform/linux/, Windows headers (Win32, the shell, DPAPI, BCrypt,
#     WinHTTP, the C runtime's own) only under src/platform/windows/:
#     everything else builds for any system;
#   - nothing below src/lib/ includes "lib/…": the application sits on top.
# Prints every offending line and exits 1 when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

sistem='#\s*include\s*<(unistd|fcntl|pthread|dirent|spawn|signal|poll|dlfcn|pwd|grp|termios|syslog|libgen|fnmatch|glob|sched|semaphore|mqueue|netdb|ifaddrs|gtk|gdk|glib|gio|gobject|webkit2?|webkitgtk|JavaScriptCore|jsc|libsecret|sys|linux|asm|netinet|arpa)[/.>]'
windows='#\s*include\s*<(windows|windef|winbase|winnt|winuser|winerror|winioctl|winternl|ntstatus|shlobj|shlobj_core|shellapi|shlwapi|knownfolders|objbase|combaseapi|wincrypt|dpapi|bcrypt|ncrypt|winhttp|wininet|winsock2?|ws2tcpip|iphlpapi|tlhelp32|psapi|userenv|aclapi|sddl|accctrl|processthreadsapi|fileapi|handleapi|synchapi|winreg|winver|commctrl|webview2|wrl|io|process|direct|conio)\.h>'
hata=0

# Core, shell and application, and the Windows layer: every source file
# outside the Linux layer.
# (<fcntl.h> is also the Windows C runtime's own: the Windows layer takes its
# _O_BINARY from there.)
if grep -rnE "$sistem" src --include='*.cpp' --include='*.hpp' --include='*.h' | grep -v '^src/platform/linux/' |
  grep -vE '^src/platform/windows/[^:]+:[0-9]+:#\s*include\s*<fcntl\.h>'; then
  echo "katman denetimi: sistem başlığı src/platform/linux/ dışında (yukarıda)" >&2
  hata=1
fi

if grep -rnE "$windows" src --include='*.cpp' --include='*.hpp' --include='*.h' | grep -v '^src/platform/windows/'; then
  echo "katman denetimi: Windows başlığı src/platform/windows/ dışında (yukarıda)" >&2
  hata=1
fi

if grep -rnE '#\s*include\s*"lib/' src --include='*.cpp' --include='*.hpp' --include='*.h' | grep -v '^src/lib/'; then
  echo "katman denetimi: src/lib/ altındaki bir modül uygulamayı içeriyor (yukarıda)" >&2
  hata=1
fi

[ "$hata" -eq 0 ] && echo "katman denetimi: temiz"
exit "$hata"
