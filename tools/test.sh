#!/usr/bin/env bash
# Checks the sources' format, then builds the editor with its tests and runs every test, five
# ways:
#   0. every C++ source formatted as the root .clang-format says (tools/check_format.sh);
#   1. the ordinary build;
#   2. the release build's Debian package, unpacked into a scratch root and checked;
#   3. the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, leak
#      checking on;
#   4. the libFuzzer target (clang): the seed corpus replayed, then a short fuzz with a fixed
#      seed and a fixed number of runs, so the result never depends on chance;
#   5. the toolkit-free libraries and their tests cross-built for Windows with mingw-w64 and run
#      under Wine (tools/windows_core_test.sh).
# Exits non-zero when any test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" \
    clang clang-format libclang-rt-14-dev "${WINE_PACKAGES[@]}"

jobs="$(nproc)"
stage() { printf '\n==== %s (%s)\n' "$1" "$(date +%T)"; }

stage "check the format of the sources"
bash "$root/tools/check_format.sh"

stage "build and test"
cmake -S "$root" -B "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build/test" -j"$jobs"
ctest --test-dir "$root/build/test" --output-on-failure -j"$jobs"

stage "build the Debian package and check it"
# The same release build folder as the run command's.
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_TESTS=OFF \
    -DEDITOR_BUILD_BENCH=OFF
cmake --build "$root/build/release" -j"$jobs"
rm -f "$root"/build/release/grabwell-editor_*.deb
(cd "$root/build/release" && cpack -G DEB)
bash "$root/tools/check_package.sh" "$root"/build/release/grabwell-editor_*.deb

stage "build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DEDITOR_SANITIZE=ON \
    -DEDITOR_BUILD_BENCH=OFF
cmake --build "$root/build/sanitize" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build/sanitize" --output-on-failure -j"$jobs"

stage "fuzz reading and writing"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEDITOR_BUILD_FUZZERS=ON -DEDITOR_BUILD_BENCH=OFF
cmake --build "$root/build/fuzz" -j"$jobs" --target config_text_fuzzer
rm -rf "$root/build/fuzz/tests/fuzz/work_corpus"
ctest --test-dir "$root/build/fuzz" --output-on-failure -R '^fuzz_'
stage "cross-build the core for Windows and test it under Wine"
JOBS="$jobs" bash "$root/tools/windows_core_test.sh"
stage "all tests passed"
