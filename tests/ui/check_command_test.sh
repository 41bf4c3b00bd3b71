#!/bin/sh
# grabwell-editor --check without any display: the findings as FILE:LINE: message in file order,
# nothing for a clean file, and the exit status 0, 1 or 2.
# Usage: check_command_test.sh PROGRAM (a command: under Wine, a script that starts the exe)
set -u
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0
banner=$(printf ";=============== Tobrin's Grabwell.ini \261\340\274\255\306\367 ===============")

# expect NAME STATUS EXPECTED-STDOUT ARGS...
expect() {
    name=$1 status=$2 expected=$3
    shift 3
    "$program" --check "$@" >stdout.txt 2>stderr.txt
    got=$?
    # Line breaks as CR LF (Windows) or LF: the same lines.
    out=$(tr -d '\r' <stdout.txt)
    tr -d '\r' <stderr.txt >stderr.tmp && mv stderr.tmp stderr.txt
    if [ "$got" != "$status" ] || [ "$out" != "$expected" ]; then
        echo "FAIL $name: status $got (wanted $status)"
        echo "--- got:"; echo "$out"; cat stderr.txt
        echo "--- wanted:"; echo "$expected"
        failed=1
    fi
}

printf '%s\r\n[config]\r\nPickupRadius=12\r\n\r\n;=============== G ===============\r\n;--------------- S ---------------\r\n[Rune{13} Shael]\r\nCode="r13"\r\nPickup=1\r\n\r\n' "$banner" > clean.ini
printf '%s\r\n[config]\r\n;=============== G ===============\r\n;--------------- S ---------------\r\n[Axe]\r\nLog=1\r\nLog=0\r\nPikcup=1\r\nPickup=01\r\n\r\n[axe]\r\n\r\n' "$banner" > problems.ini
# The same lines without the banner, which reading puts in front: the lines are the file's own.
tail -n +2 problems.ini > nobanner.ini

expect "a clean file" 0 "" clean.ini
expect "findings" 1 "problems.ini:7: Log 的值互相矛盾：第 6 行为 1，第 7 行为 0
problems.ini:8: 未知的属性“Pikcup”，是否为“Pickup”？
problems.ini:9: Pickup 的值应为 0 或 1，此处为“01”
problems.ini:11: 重复的条目“[axe]”（另见第 5 行）" clean.ini problems.ini
expect "a file without the banner" 1 "nobanner.ini:6: Log 的值互相矛盾：第 5 行为 1，第 6 行为 0
nobanner.ini:7: 未知的属性“Pikcup”，是否为“Pickup”？
nobanner.ini:8: Pickup 的值应为 0 或 1，此处为“01”
nobanner.ini:10: 重复的条目“[axe]”（另见第 4 行）" nobanner.ini
# Lines that reading places elsewhere: a property line after a new heading goes under the entry
# before it, a copy of the banner in the middle is dropped. The numbers are the file's own lines.
printf '%s\r\n[config]\r\n;=============== G ===============\r\n;--------------- S ---------------\r\n[Axe]\r\nPickup=1\r\n;=============== H ===============\r\nPikcup=1\r\n%s\r\nLog=01\r\n\r\n;--------------- T ---------------\r\n[Bow]\r\n\r\n[axe]\r\n\r\n' "$banner" "$banner" > moved.ini
expect "lines reading moves" 1 "moved.ini:8: 未知的属性“Pikcup”，是否为“Pickup”？
moved.ini:10: Log 的值应为 0 或 1，此处为“01”
moved.ini:15: 重复的条目“[axe]”（另见第 5 行）" moved.ini
# A file that cannot be read: Open's message on stderr, status 2 even beside findings.
expect "a missing file" 2 "" clean.ini missing.ini
# The path as the program shows it: NATIVE_PATH names a command that gives it (winepath -w
# for the Windows program under Wine).
missing="$dir/missing.ini"
[ -z "${NATIVE_PATH:-}" ] || missing=$($NATIVE_PATH "$missing")
grep -qxF "Cannot open file \"$missing\". No such file or directory." stderr.txt ||
    { echo "FAIL a missing file: stderr"; cat stderr.txt; failed=1; }
exit $failed
