#!/usr/bin/env bash
# Builds the editor and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/packages.sh"
# A CJK font, so that the Chinese texts of the window render.
ensure_packages "${BUILD_PACKAGES[@]}" fonts-wqy-microhei

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_TESTS=OFF -DEDITOR_BUILD_BENCH=OFF
if [ ! -f "$root/ui/CMakeLists.txt" ]; then
    cmake --build "$build" -j"$(nproc)"
    echo "Built the document and catalogue libraries; the window comes later."
    exit 0
fi
cmake --build "$build" -j"$(nproc)" --target grabwell-editor

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: start it under a virtual one with 'xvfb-run bash tools/run.sh'." >&2
    exit 1
fi
exec "$build/ui/grabwell-editor"
