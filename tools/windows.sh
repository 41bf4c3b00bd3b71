#!/usr/bin/env bash
# Builds the Windows program from Debian's own packages and lays out its package:
#   1. the mingw-w64 compiler, Wine, NSIS and the host's Qt tools from apt-get;
#   2. Debian's qt6-base source (the host's Qt version), fetched through a private sources list
#      and apt state folder, so the machine's apt configuration is left as it was;
#   3. Qt Core, Gui, Widgets and Test cross-built once into a cache folder that later runs reuse
#      (GRABWELL_WINDOWS_CACHE, by default ~/.cache/grabwell-editor-windows);
#   4. the editor cross-built against it, then build/windows/grabwell-editor-VERSION-win64.zip
#      and an NSIS installer made by CPack.
# With --check it then runs the packaged program under Wine on Xvfb: it opens a GBK file from
# the command line, saves it, and the bytes on disk are compared with the original; then the
# window's Qt Test programs that run on Windows are cross-built and run under Wine on the
# offscreen platform (tools/windows_window_test.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/packages.sh"

check=0
for argument in "$@"; do
    case "$argument" in
        --check) check=1 ;;
        *) echo "usage: tools/windows.sh [--check]" >&2; exit 2 ;;
    esac
done

jobs="${JOBS:-$(nproc)}"
stage() { printf '\n==== %s (%s)\n' "$1" "$(date +%T)"; }

ensure_packages "${WINDOWS_PACKAGES[@]}"

cache="${GRABWELL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/grabwell-editor-windows}"
qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+~-].*//')"
qt_prefix="$cache/qt-$qt_version-mingw64"
mkdir -p "$cache"

if [ ! -f "$qt_prefix/.complete" ]; then
    stage "fetch Debian's qt6-base $qt_version source"
    # A deb-src twin of the machine's own Debian archive entries, read by apt through -o options
    # only: no file under /etc/apt changes.
    apt_dir="$cache/apt"
    rm -rf "$apt_dir" && mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" \
        "$apt_dir/parts"
    : >"$apt_dir/sources.list"
    for sources in /etc/apt/sources.list.d/*.sources; do
        [ -f "$sources" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/parts/$(basename "$sources")"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt_dir/sources.list"
    fi
    apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/parts"
        -o "Dir::State=$apt_dir" -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir" -o "Dir::Cache::Archives=$apt_dir/archives"
        -o "Dir::State::status=/var/lib/dpkg/status")
    apt-get "${apt_options[@]}" update
    source_dir="$cache/source"
    rm -rf "$source_dir" && mkdir -p "$source_dir"
    (cd "$source_dir" && apt-get "${apt_options[@]}" source --download-only "qt6-base=$(
        dpkg-query -W -f='${Version}' qt6-base-dev)")
    (cd "$source_dir" && dpkg-source -x --no-check ./*.dsc qtbase)

    stage "cross-build Qt $qt_version for Windows (once; cached in $qt_prefix)"
    qt_build="$cache/qt-build"
    rm -rf "$qt_build" "$qt_prefix"
    # Debian's repack of the source removed what these features need (bundled OpenGL headers,
    # tablet support), and there is no mingw ICU, OpenSSL or D-Bus: Qt's own code and the
    # Windows APIs stand in where it matters.
    cmake -S "$source_dir/qtbase" -B "$qt_build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/tools/mingw-w64.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_tabletevent=OFF -DINPUT_opengl=no -DFEATURE_dynamicgl=OFF -DFEATURE_opengl=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
        -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_libpng=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_direct2d=OFF
    nice cmake --build "$qt_build" -j"$jobs"
    cmake --install "$qt_build"
    touch "$qt_prefix/.complete"
    rm -rf "$qt_build" "$source_dir"
fi
echo "Qt for Windows: $qt_prefix"

stage "cross-build the editor for Windows"
build="$root/build/windows"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/tools/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_TESTS=OFF -DEDITOR_BUILD_BENCH=OFF \
    -DCMAKE_INSTALL_BINDIR=. -DCMAKE_PREFIX_PATH="$qt_prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
nice cmake --build "$build" -j"$jobs"

stage "lay out the zip and the installer"
rm -f "$build"/grabwell-editor-*-win64.*
(cd "$build" && cpack)
ls -l "$build"/grabwell-editor-*-win64.zip "$build"/grabwell-editor-*-win64.exe

if [ "$check" -eq 1 ]; then
    stage "run the packaged program under Wine: open a GBK file, save it, compare the bytes"
    SHOT="$build/window-under-wine.png" \
        bash "$root/tools/check_windows_package.sh" "$build"/grabwell-editor-*-win64.zip
    stage "run the window's Qt Test programs under Wine on the offscreen platform"
    QT_PREFIX="$qt_prefix" JOBS="$jobs" bash "$root/tools/windows_window_test.sh"
fi
stage "done"
