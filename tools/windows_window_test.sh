#!/usr/bin/env bash
# Cross-builds the window's Qt Test programs against the cross-built Qt (QT_PREFIX) and runs
# them under Wine on Qt's offscreen platform. Wine still wants an X display for its own hidden
# windows, hence xvfb-run; a console program under Wine without a terminal prints nothing, so
# each program writes its log to a file, shown afterwards. Fails when any program fails.
# Used by tools/windows.sh --check; JOBS sets the number of parallel jobs.
#
# Wine passes no QT_* variable of the host to a program (Windows Qt programs would otherwise
# take the host's Qt settings), only one spelled WINEQT_*, which it gives the program without
# the prefix: so WINEQT_QPA_PLATFORM=offscreen. Without it the programs ran on Qt's windows
# platform under Wine. A qt.conf beside the programs points them at the cross-built Qt and at
# Qt's Chinese translations of the same version from the host (qt6-translations-l10n), as the
# package ships them beside the exe. The offscreen platform of a Windows Qt reads fonts only
# from one folder (QT_QPA_FONTDIR, given the same way), not the system's: the runner gives it
# the host's DejaVu Sans, DejaVu Sans Mono and WenQuanYi Micro Hei, the fonts the Linux runs
# draw with. Without fonts it draws no text at all, and the escape boxes' digits vanish.
#
# Run here: the programs listed in `programs` below, all that are built for Windows.
# After the Qt Test programs it runs the program's own command line under Wine (see below).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qt_prefix="${QT_PREFIX:?QT_PREFIX names the cross-built Qt}"
jobs="${JOBS:-$(nproc)}"
build="$root/build/windows-window-tests"
toolchain="$root/tools/mingw-w64.cmake"
programs=(config_tree_model_test find_test problems_test tree_selection_test escape_glyphs_test
    preview_window_test preview_area_test dialogs_test window_settings_test history_test
    rows_window_test editing_window_test translations_test window_layout_test desktop_test
    main_window_test file_commands_test work_safety_test)

cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$build/googletest/install"
nice cmake --build "$build/googletest" -j"$jobs"
cmake --install "$build/googletest" >/dev/null
cmake -S "$root" -B "$build/editor" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$qt_prefix;$build/googletest/install" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
nice cmake --build "$build/editor" -j"$jobs" --target "${programs[@]}" grabwell-editor

work="$(mktemp -d)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver --kill >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
# Qt's DLLs, the MinGW runtime; the offscreen platform plugin from the cross-built Qt.
export WINEPATH="$(windows_path "$qt_prefix/bin");$(windows_path "$runtime");Z:\\usr\\x86_64-w64-mingw32\\lib"
export WINEQT_PLUGIN_PATH="$(windows_path "$qt_prefix/plugins")"
export WINEQT_QPA_PLATFORM=offscreen
mkdir -p "$build/fonts"
ln -sf /usr/share/fonts/truetype/dejavu/DejaVuSans{,-Bold,Mono,Mono-Bold}.ttf \
    /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$build/fonts/"
export WINEQT_QPA_FONTDIR="$(windows_path "$build/fonts")"
mkdir -p "$build/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm /usr/share/qt6/translations/qt_zh_CN.qm \
    "$build/translations/"
printf '[Paths]\nPrefix = %s\nTranslations = %s\n' "$(windows_path "$qt_prefix" | tr '\\' /)" \
    "$(windows_path "$build/translations" | tr '\\' /)" >"$build/editor/tests/ui/qt.conf"
# A case that hangs is stopped by Qt Test's watchdog after a minute, the program after five.
export QTEST_FUNCTION_TIMEOUT=60000
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver --wait || true

failed=()
for program in "${programs[@]}"; do
    exe="$(find "$build/editor/tests/ui" -name "$program.exe" | head -1)"
    log="$work/$program.txt"
    started=$SECONDS
    status=0
    timeout 300 xvfb-run -a wine "$exe" -o "$(windows_path "$log"),txt" >/dev/null 2>&1 || status=$?
    totals="$(grep -a '^Totals:' "$log" 2>/dev/null || echo 'no totals')"
    printf '%-24s %s (%d s)\n' "$program" "$totals" $((SECONDS - started))
    if [ "$status" -ne 0 ]; then
        grep -a -E '^(FAIL|QFATAL|XPASS)|Loc:' "$log" 2>/dev/null || true
        failed+=("$program")
    fi
done
# The program's own command line, with no display, as on Linux: --version, --help, a usage error
# (status 2) and --check (tests/ui/check_command_test.sh, the exe started through wine).
editor="$build/editor/ui/grabwell-editor.exe"
version="$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$editor" >"$work/grabwell-editor"
chmod +x "$work/grabwell-editor"
command_line() {
    local status=0
    (unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; timeout 120 "$work/grabwell-editor" "$@") \
        >"$work/out.txt" 2>"$work/err.txt" || status=$?
    tr -d '\r' <"$work/out.txt" >"$work/out" && tr -d '\r' <"$work/err.txt" >"$work/err"
    return "$status"
}
started=$SECONDS
status=0
command_line --version || status=$?
[ "$status" -eq 0 ] && [ "$(cat "$work/out")" = "Grabwell.ini 编辑器 $version" ] ||
    { echo "--version: status $status, $(cat "$work/out" "$work/err")"; failed+=(--version); }
status=0
command_line --help || status=$?
[ "$status" -eq 0 ] && grep -q -- '--version' "$work/out" && grep -q '文件' "$work/out" ||
    { echo "--help: status $status"; failed+=(--help); }
status=0
command_line -platform xcb --bogus || status=$?
[ "$status" -eq 2 ] && grep -q '^grabwell-editor.exe：.*bogus' "$work/err" &&
    grep -q -- '--help' "$work/err" ||
    { echo "--bogus: status $status, $(cat "$work/err")"; failed+=(--bogus); }
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; NATIVE_PATH="winepath -w" \
    sh "$root/tests/ui/check_command_test.sh" "$work/grabwell-editor") || failed+=(--check)
printf '%-24s %s (%d s)\n' "the command line" "--version, --help, a usage error, --check" \
    $((SECONDS - started))

if [ "${#failed[@]}" -gt 0 ]; then
    echo "windows_window_test: failed under Wine: ${failed[*]}" >&2
    exit 1
fi
echo "windows_window_test: ${#programs[@]} Qt Test programs and the command line passed under Wine"
