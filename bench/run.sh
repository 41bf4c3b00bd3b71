#!/usr/bin/env bash
# Measures the editor against other INI readers and against what reading a file costs at least,
# and prints one markdown table (also kept in build/bench-release/bench-table.md):
#   1. installs what is missing (as root), builds the benchmarks in release mode;
#   2. writes configuration files of 10^3, 10^4, 10^5 and 10^6 lines (and 10^7 when asked) into
#      a temporary folder;
#   3. runs file_bench (Google Benchmark: the reading and writing stages, inih, QSettings,
#      read() and memchr), configparser_bench.py, and window_bench (the real window on the
#      offscreen platform: the commands, and the peak memory of a fresh process per run); at
#      10^7 lines only the rows that follow the cost per line (file to tree, the window's
#      commands, memory after Open, the stalls, the first Open), since the peers' readers and
#      the history's 20 old documents would take many minutes and gigabytes there;
#   4. times exec to the file shown for the editor and two other editors (FeatherPad, Mousepad)
#      on a virtual X server, at 10^5 and 10^6 lines;
#   5. makes the table.
# Progress goes to stderr, the table to stdout.
#
# Settings (environment):
#   BENCH_MAX_LINES    largest file to use (default 1000000; 10000000 adds the 10^7-line rows)
#   BENCH_LARGE_RUNS   runs of the whole-program rows at 10^7 lines (default 2)
#   BENCH_PEERS        1 (default) to time the other editors, 0 to leave them out
#   BENCH_PEER_RUNS    runs of each editor on each file (default 3)
#   BENCH_RUNS         runs behind each figure (default 5)
#   BENCH_WINDOW_RUNS  runs of the whole-program rows (default BENCH_RUNS)
#   BENCH_MIN_TIME     Google Benchmark's least time per repetition, in seconds (default 0.3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/packages.sh"
ensure_packages cmake make g++ pkg-config python3 libbenchmark-dev qt6-base-dev libinih-dev
peers="${BENCH_PEERS:-1}"
# The other editors, and the virtual X server with the tools that see their windows.
[ "$peers" = 1 ] && ensure_packages featherpad mousepad xvfb xauth xdotool "${RUNTIME_PACKAGES[@]}"

max_lines="${BENCH_MAX_LINES:-1000000}"
runs="${BENCH_RUNS:-5}"
window_runs="${BENCH_WINDOW_RUNS:-$runs}"
large_runs="${BENCH_LARGE_RUNS:-2}"
peer_runs="${BENCH_PEER_RUNS:-3}"
min_time="${BENCH_MIN_TIME:-0.3}"
build="$root/build/bench-release"
say() { printf '==== %s (%s)\n' "$1" "$(date +%T)" >&2; }

say "build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_TESTS=OFF \
    -DEDITOR_BUILD_BENCH=ON >&2
cmake --build "$build" -j"$(nproc)" --target document_bench file_bench window_bench \
    grabwell-editor >&2

work="$(mktemp -d "${TMPDIR:-/tmp}/editor-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

say "configuration files up to $max_lines lines"
sizes=()
for lines in 1000 10000 100000 1000000 10000000; do
    [ "$lines" -le "$max_lines" ] && sizes+=("$lines")
done
if [ ${#sizes[@]} -eq 0 ]; then
    echo "BENCH_MAX_LINES=$max_lines leaves no size (the smallest is 1000)" >&2
    exit 2
fi
files=()
small=()  # up to 10^6 lines: every row
large=()  # above: the rows that follow the cost per line
for lines in "${sizes[@]}"; do
    files+=("$work/lines-$lines.ini")
    if [ "$lines" -le 1000000 ]; then small+=("$work/lines-$lines.ini"); else large+=("$work/lines-$lines.ini"); fi
done
lines_of() {
    local name
    name="$(basename "$1" .ini)"
    echo "${name#lines-}"
}
python3 "$root/bench/make_config.py" "$work" "${sizes[@]}" >/dev/null

out="$build/bench-figures"
mkdir -p "$out"
rm -f "$out"/*.json "$out"/*.jsonl

say "file_bench: $runs repetitions of at least ${min_time}s, interleaved"
"$build/bench/file_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_min_time="$min_time" \
    --benchmark_out="$out/file_bench.json" --benchmark_out_format=json "${small[@]}" >&2
core_json="$out/file_bench.json"
if [ ${#large[@]} -gt 0 ]; then
    say "file_bench at 10^7 lines: reading, flatten, read() and memchr"
    "$build/bench/file_bench" --benchmark_repetitions="$runs" \
        --benchmark_report_aggregates_only=true --benchmark_min_time="$min_time" \
        --benchmark_filter='^(LoadTextFile|FileToTree|PreviewTextOf|ReadBytes|MemchrLines)/' \
        --benchmark_out="$out/file_bench_large.json" --benchmark_out_format=json \
        "${large[@]}" >&2
    core_json="$core_json,$out/file_bench_large.json"
fi

say "configparser: $runs runs"
python3 "$root/bench/configparser_bench.py" "$runs" "${small[@]}" >"$out/configparser.jsonl"

export QT_QPA_PLATFORM=offscreen
# The windows' copies of unsaved work go to the scratch folder, not to the user's state folder.
export XDG_STATE_HOME="$work/state"
for file in "${files[@]}"; do
    these_runs="$window_runs"
    applications=20
    lean=()
    if [ "$(lines_of "$file")" -gt 1000000 ]; then
        these_runs="$large_runs"
        applications=0  # four old documents of 10^7 lines would take gigabytes
        lean=(--no-bare-memo)  # a bare QPlainTextEdit takes over a minute and gigabytes there
    fi
    say "window: $(basename "$file"), $these_runs runs"
    "$build/bench/window_bench" --time "$file" --runs "$these_runs" --warmup "${files[0]}" "${lean[@]}" \
        >>"$out/window.jsonl" 2> >(grep -v -e XDG_RUNTIME_DIR -e propagateSizeHints >&2) ||
        echo "window_bench --time failed on $file" >&2
    for ((r = 0; r < runs; r++)); do
        "$build/bench/window_bench" --memory "$file" --applications "$applications" \
            >>"$out/memory.jsonl" 2>/dev/null ||
            echo "window_bench --memory failed on $file" >&2
        "$build/bench/window_bench" --memory-core "$file" >>"$out/core_memory.jsonl" 2>/dev/null ||
            echo "window_bench --memory-core failed on $file" >&2
    done
done

# What a user feels: stalls and key-to-paint latencies from 10^5 lines on, and a first Open in
# a fresh process at every size.
for file in "${files[@]}"; do
    lines="$(lines_of "$file")"
    if [ "$lines" -ge 100000 ]; then
        these_runs="$window_runs"
        [ "$lines" -gt 1000000 ] && these_runs="$large_runs"
        say "feel: $(basename "$file"), $these_runs runs"
        "$build/bench/window_bench" --feel "$file" --runs "$these_runs" >>"$out/feel.jsonl" \
            2>/dev/null || echo "window_bench --feel failed on $file" >&2
    fi
    for ((r = 0; r < runs; r++)); do
        "$build/bench/window_bench" --first-open "$file" >>"$out/first_open.jsonl" 2>/dev/null ||
            echo "window_bench --first-open failed on $file" >&2
    done
done

# Exec to the file shown: the editor and two other editors on the same files, under one virtual
# X server. Mousepad is told the encoding (Latin-1 reads any byte), else it stops at a question.
: >"$out/exec_to_shown.jsonl"
if [ "$peers" = 1 ]; then
    for file in "${files[@]}"; do
        lines="$(lines_of "$file")"
        [ "$lines" -ge 100000 ] && [ "$lines" -le 1000000 ] || continue
        say "exec to the file shown: $(basename "$file"), $peer_runs runs each"
        xvfb-run -a -s '-screen 0 1280x1024x24' python3 "$root/bench/exec_to_shown.py" \
            "$peer_runs" "$file" "grabwell-editor=$build/ui/grabwell-editor" \
            "featherpad=featherpad" "mousepad=mousepad --encoding=ISO-8859-1" \
            >>"$out/exec_to_shown.jsonl" || echo "exec_to_shown.py failed on $file" >&2
    done
fi

say "table"
python3 "$root/bench/make_table.py" "$core_json" "$out/configparser.jsonl" \
    "$out/window.jsonl" "$out/memory.jsonl" "$out/core_memory.jsonl" "$out/feel.jsonl" \
    "$out/first_open.jsonl" "$out/exec_to_shown.jsonl" >"$build/bench-table.md"
cat "$build/bench-table.md"
