# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread
# model, which std::thread and std::mutex need), run under Wine:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   ctest --test-dir build-win
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Programs and libraries of the target only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtimes: an executable needs no mingw DLL beside it, neither on a
# player's computer nor in the Wine prefix of the tests.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian 12's `wine` picks the 64-bit loader (/usr/lib/wine/wine64) when no
# 32-bit Wine is installed. The prefix lives in the build folder, set up once
# per test run by a fixture (tests/windows); nothing may open a
# window or print Wine's own diagnostics into the test output.
find_program(NOREL_WINE wine REQUIRED)
set(NOREL_WINE_ONEKI ${CMAKE_BINARY_DIR}/wine-onek CACHE INTERNAL "Wine prefix of the Windows tests")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=${NOREL_WINE_ONEKI} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ${NOREL_WINE})
