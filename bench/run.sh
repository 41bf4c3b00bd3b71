#!/usr/bin/env bash
# Measures the editor against other INI readers and against what reading a file costs at least,
# and prints one markdown table (also kept in build/bench-release/bench-table.md):
#   1. installs what is missing (as root), builds the benchmarks in release mode;
#   2. writes configuration files of 10^3, 10^4, 10^5 and 10^6 lines into a temporary folder;
#   3. runs file_bench (Google Benchmark: the reading and writing stages, inih, QSettings,
#      read() and memchr), configparser_bench.py, and window_bench (the real window on the
#      offscreen platform: the commands, and the peak memory of a fresh process per run);
#   4. makes the table.
# Progress goes to stderr, the table to stdout.
#
# Settings (environment):
#   BENCH_MAX_LINES    largest file to use (default 1000000)
#   BENCH_RUNS         runs behind each figure (default 5)
#   BENCH_WINDOW_RUNS  runs of the whole-program rows (default BENCH_RUNS)
#   BENCH_MIN_TIME     Google Benchmark's least time per repetition, in seconds (default 0.3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/packages.sh"
ensure_packages cmake make g++ pkg-config python3 libbenchmark-dev qt6-base-dev libinih-dev

max_lines="${BENCH_MAX_LINES:-1000000}"
runs="${BENCH_RUNS:-5}"
window_runs="${BENCH_WINDOW_RUNS:-$runs}"
min_time="${BENCH_MIN_TIME:-0.3}"
build="$root/build/bench-release"
say() { printf '==== %s (%s)\n' "$1" "$(date +%T)" >&2; }

say "build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_TESTS=OFF \
    -DEDITOR_BUILD_BENCH=ON >&2
cmake --build "$build" -j"$(nproc)" --target document_bench file_bench window_bench >&2

work="$(mktemp -d "${TMPDIR:-/tmp}/editor-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

say "configuration files up to $max_lines lines"
sizes=()
for lines in 1000 10000 100000 1000000; do
    [ "$lines" -le "$max_lines" ] && sizes+=("$lines")
done
if [ ${#sizes[@]} -eq 0 ]; then
    echo "BENCH_MAX_LINES=$max_lines leaves no size (the smallest is 1000)" >&2
    exit 2
fi
files=()
for lines in "${sizes[@]}"; do
    files+=("$work/lines-$lines.ini")
done
python3 "$root/bench/make_config.py" "$work" "${sizes[@]}" >/dev/null

out="$build/bench-figures"
mkdir -p "$out"
rm -f "$out"/*.json "$out"/*.jsonl

say "file_bench: $runs repetitions of at least ${min_time}s, interleaved"
"$build/bench/file_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_min_time="$min_time" \
    --benchmark_out="$out/file_bench.json" --benchmark_out_format=json "${files[@]}" >&2

say "configparser: $runs runs"
python3 "$root/bench/configparser_bench.py" "$runs" "${files[@]}" >"$out/configparser.jsonl"

export QT_QPA_PLATFORM=offscreen
# The windows' copies of unsaved work go to the scratch folder, not to the user's state folder.
export XDG_STATE_HOME="$work/state"
for file in "${files[@]}"; do
    say "window: $(basename "$file"), $window_runs runs"
    "$build/bench/window_bench" --time "$file" --runs "$window_runs" --warmup "${files[0]}" \
        >>"$out/window.jsonl" 2> >(grep -v -e XDG_RUNTIME_DIR -e propagateSizeHints >&2) ||
        echo "window_bench --time failed on $file" >&2
    for ((r = 0; r < runs; r++)); do
        "$build/bench/window_bench" --memory "$file" >>"$out/memory.jsonl" 2>/dev/null ||
            echo "window_bench --memory failed on $file" >&2
        "$build/bench/window_bench" --memory-core "$file" >>"$out/core_memory.jsonl" 2>/dev/null ||
            echo "window_bench --memory-core failed on $file" >&2
    done
done

# What a user feels: stalls and key-to-paint latencies from 10^5 lines on, and a first Open in
# a fresh process at every size.
for file in "${files[@]}"; do
    lines="$(basename "$file" .ini)"
    lines="${lines#lines-}"
    if [ "$lines" -ge 100000 ]; then
        say "feel: $(basename "$file"), $window_runs runs"
        "$build/bench/window_bench" --feel "$file" --runs "$window_runs" >>"$out/feel.jsonl" \
            2>/dev/null || echo "window_bench --feel failed on $file" >&2
    fi
    for ((r = 0; r < runs; r++)); do
        "$build/bench/window_bench" --first-open "$file" >>"$out/first_open.jsonl" 2>/dev/null ||
            echo "window_bench --first-open failed on $file" >&2
    done
done

say "table"
python3 "$root/bench/make_table.py" "$out/file_bench.json" "$out/configparser.jsonl" \
    "$out/window.jsonl" "$out/memory.jsonl" "$out/core_memory.jsonl" "$out/feel.jsonl" \
    "$out/first_open.jsonl" >"$build/bench-table.md"
cat "$build/bench-table.md"
