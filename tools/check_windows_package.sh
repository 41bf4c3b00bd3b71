#!/usr/bin/env bash
# Checks the Windows package under Wine on a virtual display: unpacks the zip into a scratch
# folder, starts the program with a GBK file on its command line (LF line breaks, Chinese text,
# bytes that are no character), presses Ctrl+S, and compares the file's bytes with what the
# editor must write: the same bytes with CR LF line breaks. Leaves a screenshot of the window
# as window.png in the scratch folder when SHOT names a file to copy it to.
set -euo pipefail
zip="$(readlink -f "$1")"
work="$(mktemp -d)"
trap 'wineserver --kill >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "check_windows_package: $*" >&2; exit 1; }

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$work/program" "$WINEPREFIX"
(cd "$work/program" && unzip -q "$zip")
[ -f "$work/program/grabwell-editor.exe" ] || fail "no grabwell-editor.exe in $zip"
wineboot --init >/dev/null 2>&1 || true
wineserver --wait || true

# ";=====... Tobrin's Grabwell.ini 编辑器 ...", a group "套装" and a lone 0xFF byte, in GBK.
banner=$';=============== Tobrin\'s Grabwell.ini \xB1\xE0\xBC\xAD\xC6\xF7 ==============='
printf '%s\n[config]\nPickupRadius=12\n;=============== \xCC\xD7\xD7\xB0 ===============\n;\xFF\n' \
    "$banner" >"$work/Grabwell.ini"
printf '%s\r\n[config]\r\nPickupRadius=12\r\n;=============== \xCC\xD7\xD7\xB0 ===============\r\n;\xFF\r\n' \
    "$banner" >"$work/expected.ini"

export DISPLAY_SIZE="${DISPLAY_SIZE:-1280x1024}"
xvfb-run -a -s "-screen 0 ${DISPLAY_SIZE}x24" bash -c '
    set -euo pipefail
    work="$1"
    wine "$work/program/grabwell-editor.exe" "Z:${work//\//\\}\\Grabwell.ini" &
    program=$!
    window=""
    for _ in $(seq 120); do
        window="$(xdotool search --onlyvisible --name "Grabwell" 2>/dev/null | head -1 || true)"
        [ -n "$window" ] && break
        sleep 0.5
    done
    [ -n "$window" ] || { echo "no window appeared" >&2; exit 1; }
    sleep 2
    import -window root "$work/window.png" 2>/dev/null || true
    # No window manager: the keyboard follows the pointer, so a click on the empty tree area
    # gives the window the focus, then Ctrl+S saves.
    xdotool mousemove --window "$window" 200 400 click 1
    sleep 1
    xdotool key ctrl+s
    for _ in $(seq 60); do
        cmp -s "$work/Grabwell.ini" "$work/expected.ini" && break
        sleep 0.5
    done
    import -window root "$work/saved.png" 2>/dev/null || true
    kill "$program" 2>/dev/null || true
' check "$work"
if [ -n "${SHOT:-}" ] && [ -f "$work/window.png" ]; then cp "$work/window.png" "$SHOT"; fi
if ! cmp "$work/Grabwell.ini" "$work/expected.ini"; then
    od -c "$work/Grabwell.ini" | head -20 >&2
    fail "the saved file differs from the expected bytes"
fi
echo "check_windows_package: opened, saved and compared $(stat -c %s "$work/expected.ini") bytes"
