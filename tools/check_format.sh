#!/usr/bin/env bash
# Checks that every C++ source file is formatted as the root .clang-format says; prints the
# files that are not and exits non-zero. `clang-format -i FILE` mends one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find document editing catalogue ui tests bench \( -name '*.cpp' -o -name '*.h' \) | sort)
fi
bad=()
for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done
if [ ${#bad[@]} -gt 0 ]; then
    printf 'Not formatted as .clang-format says (clang-format -i FILE):\n' >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "${#files[@]} source files formatted as .clang-format says"
