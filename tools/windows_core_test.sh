#!/usr/bin/env bash
# Cross-builds the toolkit-free libraries (document/, editing/, catalogue/) and their
# GoogleTest programs for 64-bit Windows with mingw-w64, and runs them under Wine through CTest.
# GoogleTest itself is cross-built from Debian's source (/usr/src/googletest) beside them.
# Wine gets a prefix of its own in the build folder, made once, quiet (no debug output, no
# prompts for Mono or Gecko), so that a run depends on nothing in the user's home.
# Used by the test command; JOBS sets the number of parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/packages.sh"
ensure_packages "${WINE_PACKAGES[@]}" cmake make

jobs="${JOBS:-$(nproc)}"
build="$root/build/windows-core"
toolchain="$root/tools/mingw-w64.cmake"

export WINEPREFIX="$root/build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The MinGW runtime (libstdc++, libgcc, winpthread) for the test programs, from the compiler.
runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
export WINEPATH="Z:${runtime//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait || true
fi

cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$build/googletest/install"
cmake --build "$build/googletest" -j"$jobs"
cmake --install "$build/googletest" >/dev/null

cmake -S "$root" -B "$build/editor" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEDITOR_BUILD_UI=OFF -DEDITOR_BUILD_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$build/googletest/install"
cmake --build "$build/editor" -j"$jobs"
status=0
ctest --test-dir "$build/editor" --output-on-failure -j"$jobs" || status=$?
wineserver --kill || true
exit "$status"
