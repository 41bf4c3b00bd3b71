#!/usr/bin/env bash
# The run command in a copy of the project whose tools stand in for the system: package queries
# report nothing installed, apt-get records what it is asked for, cmake "builds" a program that
# only says it started. Checks that without a display it installs what xvfb-run needs and says
# how to start, that with one it starts the built program with the arguments given, and that it
# builds the window in every case.
set -euo pipefail
source_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/project/tools" "$work/bin"
cp "$source_root/tools/run.sh" "$source_root/tools/packages.sh" "$work/project/tools/"
log="$work/calls"
cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1
STUB
cat > "$work/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "apt-get \$*" >> "$log"
STUB
cat > "$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
cat > "$work/bin/cmake" <<STUB
#!/usr/bin/env bash
echo "cmake \$*" >> "$log"
if [ "\$1" = "--build" ]; then
    mkdir -p "\$2/ui"
    printf '#!/bin/sh\necho "started \$*"\n' > "\$2/ui/grabwell-editor"
    chmod +x "\$2/ui/grabwell-editor"
fi
STUB
chmod +x "$work/bin/"*
fail() { echo "FAIL: $*" >&2; exit 1; }

# No display: xvfb and xauth are installed, the window is built, and the advice is given.
: > "$log"
set +e
output="$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" \
    bash "$work/project/tools/run.sh" 2>&1)"
status=$?
set -e
[ "$status" -eq 1 ] || fail "without a display the run command ended with $status: $output"
grep -q "^apt-get install -y .*\bxvfb\b" "$log" || fail "xvfb not installed: $(cat "$log")"
grep -q "^apt-get install -y .*\bxauth\b" "$log" || fail "xauth not installed: $(cat "$log")"
grep -q -- "--target grabwell-editor" "$log" || fail "the window was not built: $(cat "$log")"
[[ "$output" == *"xvfb-run bash tools/run.sh"* ]] || fail "no advice: $output"

# A display: nothing for a virtual one, and the built program starts with the arguments.
: > "$log"
output="$(env -u WAYLAND_DISPLAY DISPLAY=:99 PATH="$work/bin:$PATH" \
    bash "$work/project/tools/run.sh" some.ini 2>&1)" || fail "with a display: $output"
! grep -q "xvfb\|xauth" "$log" || fail "xvfb asked for with a display: $(cat "$log")"
[[ "$output" == *"started some.ini"* ]] || fail "the program did not start: $output"
echo "run command checks passed"
