#!/usr/bin/env bash
# The layering rules the build cannot see, checked on the sources:
#   - system headers (POSIX, Linux, GTK/GLib, WebKit, libsecret, libcurl) only
#     under src/platform/linux/, Windows headers (Win32, the shell, DPAPI,
#     BCrypt, WinHTTP, the C runtime's own) only under src/platform/windows/:
#     everything else builds for any system;
#   - src/ortak/ includes only src/ortak/ and the standard library (and the
#     compiler's SIMD intrinsics);
#   - every module includes only itself and the modules below it, in this
#     order (docs/mimari.md):
#       ortak < platform < kabuk < window backend < kimlik < oyun_kaydi
#             < butunluk < indirme < hesap < lib < front ends
#     so the platform layer and the shell include no core module, and
#     nothing below src/lib/ includes "lib/…". The account (hesap) stands
#     on the device store (kimlik) and the account key (oyun_kaydi), and
#     the application wires it into its commands; no file, scan or download
#     module needs the service client or sign-in, so it comes right below
#     lib, above every core module;
#   - outside src/platform/ only the seam (src/platform/*.hpp) is included,
#     never one system's side of it.
# Prints every offending line and exits 1 when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

sistem='#\s*include\s*<(unistd|fcntl|pthread|dirent|spawn|signal|poll|dlfcn|pwd|grp|termios|syslog|libgen|fnmatch|glob|sched|semaphore|mqueue|netdb|ifaddrs|gtk|gdk|glib|gio|gobject|webkit2?|webkitgtk|JavaScriptCore|jsc|libsecret|curl|sys|linux|asm|netinet|arpa)[/.>]'
windows='#\s*include\s*<(windows|windef|winbase|winnt|winuser|winerror|winioctl|winternl|ntstatus|shlobj|shlobj_core|shellapi|shlwapi|knownfolders|objbase|combaseapi|wincrypt|dpapi|bcrypt|ncrypt|winhttp|wininet|winsock2?|ws2tcpip|iphlpapi|tlhelp32|psapi|userenv|aclapi|sddl|accctrl|processthreadsapi|fileapi|handleapi|synchapi|winreg|winver|commctrl|webview2|wrl|io|process|direct|conio)\.h>'
hata=0

# Every include line of the sources, read once.
icermeler=$(grep -rnE '^\s*#\s*include' src --include='*.cpp' --include='*.hpp' --include='*.h')
# The include lines (as "file:line:text") whose text matches the pattern.
kaynaklar() { grep -E "^[^:]+:[0-9]+:\s*${1#^}" <<<"$icermeler"; }

# Core, shell and application, and the Windows layer: every source file
# outside the Linux layer.
# (<fcntl.h> is also the Windows C runtime's own: the Windows layer takes its
# _O_BINARY from there.)
if kaynaklar "$sistem" | grep -v '^src/platform/linux/' |
  grep -vE '^src/platform/windows/[^:]+:[0-9]+:#\s*include\s*<fcntl\.h>'; then
  echo "katman denetimi: sistem başlığı src/platform/linux/ dışında (yukarıda)" >&2
  hata=1
fi

if kaynaklar "$windows" | grep -v '^src/platform/windows/'; then
  echo "katman denetimi: Windows başlığı src/platform/windows/ dışında (yukarıda)" >&2
  hata=1
fi

# The ground: standard headers have a bare name (<string>, <cstdint>); the
# only others allowed are the compiler's intrinsics (<emmintrin.h>).
if kaynaklar '^\s*#\s*include\s*<' | grep '^src/ortak/' |
  grep -vE '^[^:]+:[0-9]+:\s*#\s*include\s*<([a-z0-9_]+|[a-z]*intrin\.h)>'; then
  echo "katman denetimi: src/ortak/ standart kitaplık dışında bir başlık içeriyor (yukarıda)" >&2
  hata=1
fi

if kaynaklar '^\s*#\s*include\s*"platform/(linux|windows)/' | grep -v '^src/platform/'; then
  echo "katman denetimi: src/platform/ dışında bir sistemin katmanı içeriliyor; yalnız ara yüz (src/platform/*.hpp) (yukarıda)" >&2
  hata=1
fi

# The module of a path below src/ (an including file, or an included name):
# its rank in the order above, and its name for the message. The window
# backends implement the shell's window (kabuk/pencere.hpp) and its page
# table, so they stand above the shell: on Linux gtk.*, on Windows the
# files named here (the page table, the WebView2 window, its origin, COM
# pieces, start-up box and runtime loader).
if kaynaklar '^\s*#\s*include\s*"[^"]*/[^"]*"' | awk '
  function modul(yol) {
    if (yol ~ /^ortak\//) return "0 ortak"
    if (yol ~ /^platform\/linux\/gtk\./ || yol ~ /^platform\/windows\/win\.(sayfa|pencere|koken|com|mesaj_kutusu|webview2)[._]/) return "3 pencere arka ucu"
    if (yol ~ /^platform\//) return "1 platform"
    if (yol ~ /^kabuk\//) return "2 kabuk"
    if (yol ~ /^kimlik\//) return "4 kimlik"
    if (yol ~ /^oyun_kaydi\//) return "5 oyun_kaydi"
    if (yol ~ /^butunluk\//) return "6 butunluk"
    if (yol ~ /^indirme\//) return "7 indirme"
    if (yol ~ /^hesap\//) return "8 hesap"
    if (yol ~ /^lib\/(launcher|komut_satiri)\//) return "10 ön yüz"
    if (yol ~ /^lib\//) return "9 lib"
    return ""
  }
  {
    dosya = $0; sub(/:.*/, "", dosya); sub(/^src\//, "", dosya)
    ad = $0; sub(/^[^"]*"/, "", ad); sub(/".*/, "", ad)
    kendi = modul(dosya); hedef = modul(ad)
    if (kendi == "" || hedef == "" || kendi == hedef) next
    if (hedef + 0 >= kendi + 0) {
      k = kendi; sub(/^[0-9]+ /, "", k); h = hedef; sub(/^[0-9]+ /, "", h)
      print $0 "    (" k " -> " h ")"
      bulundu = 1
    }
  }
  END { exit bulundu ? 0 : 1 }'; then
  echo "katman denetimi: bir modül kendinden yukarıdaki (ya da yanındaki) bir modülü içeriyor (yukarıda);" \
    "sıra: ortak < platform < kabuk < pencere arka ucu < kimlik < oyun_kaydi < butunluk < indirme < hesap < lib < ön yüz" >&2
  hata=1
fi

[ "$hata" -eq 0 ] && echo "katman denetimi: temiz"
exit "$hata"
