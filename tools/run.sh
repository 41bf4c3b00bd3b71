#!/usr/bin/env bash
# Builds the editor and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/packages.sh"
packages=("${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}")
# Without a display, what 'xvfb-run' needs to give the editor a virtual one.
no_display=false
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    no_display=true
    packages+=(xvfb xauth)
fi
ensure_packages "${packages[@]}"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_TESTS=OFF -DEDITOR_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target grabwell-editor

if $no_display; then
    echo "No display found: start it under a virtual one with 'xvfb-run bash tools/run.sh'." >&2
    exit 1
fi
exec "$build/ui/grabwell-editor" "$@"
