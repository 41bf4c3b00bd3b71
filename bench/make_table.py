#!/usr/bin/env python3
"""Turns the figures of one benchmark run into one markdown table.

    make_table.py FILE_BENCH_JSON[,MORE_JSON] CONFIGPARSER_JSONL WINDOW_JSONL MEMORY_JSONL
                  CORE_MEMORY_JSONL [FEEL_JSONL FIRST_OPEN_JSONL [EXEC_TO_SHOWN_JSONL]]

FILE_BENCH_JSON is Google Benchmark's JSON output of file_bench (with median aggregates; several
files separated by commas, such as a second run at 10^7 lines); the others hold one JSON
object per line from configparser_bench.py, window_bench (--time, --memory, --memory-core,
--feel, --first-open) and exec_to_shown.py. A figure that is missing shows as "-". Every ratio is taken between
figures of this one run; where both sides come from the same round of the same process (the
window rows and their references) it is the median of the per-round ratios.
"""
import json
import re
import statistics
import sys


def read_lines(path):
    out = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line:
                out.append(json.loads(line))
    return out


def read_window(path):
    # window_bench prints each object over several lines.
    with open(path) as f:
        text = f.read()
    decoder = json.JSONDecoder()
    out, at = [], 0
    while True:
        while at < len(text) and text[at].isspace():
            at += 1
        if at >= len(text):
            return out
        obj, at = decoder.raw_decode(text, at)
        out.append(obj)


def core_figures(paths):
    """{(stage, lines): {"ns": median real time in ns, counters...}}"""
    benchmarks = []
    for path in paths.split(","):
        with open(path) as f:
            benchmarks += json.load(f)["benchmarks"]
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    out = {}
    for b in benchmarks:
        if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "median":
            continue
        m = re.match(r"([A-Za-z]+)/lines:(\d+)", b["run_name"])
        if not m:
            continue
        entry = {"ns": b["real_time"] * scale[b.get("time_unit", "ns")],
                 "reps": b.get("repetitions")}
        for key in ("result", "calls", "keys", "nodes", "bytes", "found_at"):
            if key in b:
                entry[key] = b[key]
        out[(m.group(1), int(m.group(2)))] = entry
    return out


def fmt(value, digits=3):
    if value is None:
        return "-"
    if value == 0:
        return "0"
    magnitude = abs(value)
    if magnitude >= 1000:
        return "{:,.0f}".format(value)
    return "{:.{}g}".format(value, digits) if magnitude >= 1 else "{:.2g}".format(value)


def mark(value, limit, strict=False):
    if value is None:
        return "-"
    ok = value < limit if strict else value <= limit
    return fmt(value) + (" ✓" if ok else " ✗")


def size_label(lines):
    exponent = len(str(lines)) - 1
    return "10^%d lines" % exponent if lines == 10 ** exponent else "%d lines" % lines


def lines_of(obj):
    """The line count of a file the benchmarks made (lines-N.ini)."""
    found = re.search(r"lines-(\d+)", obj.get("file", ""))
    return int(found.group(1)) if found else None


def main(argv):
    if len(argv) not in (6, 8, 9):
        sys.exit(__doc__)
    feel, first_open, shown = {}, {}, {}
    if len(argv) >= 8:
        for f in read_window(argv[6]):
            feel.setdefault(lines_of(f), []).append(f)
        for f in read_lines(argv[7]):
            first_open.setdefault(lines_of(f), []).append(f)
    if len(argv) == 9:
        for f in read_lines(argv[8]):
            shown.setdefault(lines_of(f), {})[f["program"]] = f
    core = core_figures(argv[1])
    peers = {p["lines"]: p for p in read_lines(argv[2])}
    window = {w["lines"]: w for w in read_window(argv[3])}
    memory = {}
    for m in read_lines(argv[4]):
        if m.get("applications", 20) == 0:  # no preview edits applied: no figures after them
            for key in ("rss_preview_edits", "heap_preview_edits", "held_document_nodes"):
                m.pop(key, None)
        memory.setdefault(m["bytes"], []).append(m)
    core_memory = {}
    for m in read_lines(argv[5]):
        core_memory.setdefault(m["bytes"], []).append(m)

    sizes = sorted({lines for (_, lines) in core} | set(window))
    largest = sizes[-1] if sizes else 0
    # The size most goals are set at; a run that stops below it holds its largest to them.
    goal_size = 1000000 if 1000000 in sizes else largest
    smallest = sizes[0] if sizes else 0
    rows = []

    def row(label, runs, cells, goal=""):
        rows.append([label, runs] + [c if c is not None else "-" for c in cells] + [goal])

    def section(label):
        rows.append(["**" + label + "**", ""] + [""] * len(sizes) + [""])

    def per_line(stage, lines):
        entry = core.get((stage, lines))
        return entry["ns"] / lines if entry else None

    def core_ns(stage, lines):
        entry = core.get((stage, lines))
        return entry["ns"] if entry else None

    def reps(stage):
        for (s, _), entry in core.items():
            if s == stage and entry.get("reps"):
                return "%d reps" % entry["reps"]
        return ""

    def file_bytes(lines):
        entry = core.get(("ReadBytes", lines))
        if entry and entry.get("bytes"):
            return int(entry["bytes"])
        w = window.get(lines)
        return w["bytes"] if w else None

    def median(values):
        return statistics.median(values) if values else None

    def win(key, lines):
        w = window.get(lines)
        return median(w[key]) if w and key in w else None

    def win_ratio(top, bottom, lines):
        w = window.get(lines)
        if not w or top not in w or bottom not in w:
            return None
        return median([a / b for a, b in zip(w[top], w[bottom]) if b > 0])

    def win_runs():
        counts = sorted({w["runs"] for w in window.values()})
        return "/".join(str(c) for c in counts) + " runs" if counts else ""

    def ratio(a, b):
        return a / b if a is not None and b else None

    def mib(value):
        return value / (1 << 20) if value is not None else None

    row("file size, KiB", "", [fmt(b / 1024) if (b := file_bytes(n)) else None for n in sizes])

    section("Core, ns per line")
    for stage, label in (("LoadTextFile", "read and normalise (LoadTextFile)"),
                         ("ReadConfigLines", "split (ReadConfigLines)"),
                         ("ParseConfigText", "parse into the tree (ParseConfigText)"),
                         ("FileToTree", "file to tree: the three above in one"),
                         ("PreviewTextOf", "flatten (PreviewTextOf)"),
                         ("FileCheck", "first full check of the tree read (FileCheck, F7)"),
                         ("SaveTextFile", "save (SaveTextFile, with its fsyncs)")):
        row(label, reps(stage), [fmt(per_line(stage, n)) for n in sizes])

    section("A flag toggle with the file check running, ns per toggle")
    row("SetNodeText of a flag line, the check following it", reps("CheckedToggle"),
        [fmt(core_ns("CheckedToggle", n)) for n in sizes])

    section("Find next from the top of the tree, ns per line")
    for stage, label in (("FindEnd", "find, text at the end (the window's index of the texts)"),
                         ("FindMissing", "find, text missing: a whole pass"),
                         ("FindEndByIndex", "the walk over the nodes (FindNode), text at the end"),
                         ("FindMissingByIndex", "the walk over the nodes (FindNode), text missing"),
                         ("FindFirstAfterChange", "first find after a change: index built, text missing"),
                         ("MemmemEnd", "memmem of the text at the end over the file's bytes"),
                         ("MemmemMissing", "memmem of the missing text over the file's bytes")):
        row(label, reps(stage), [fmt(per_line(stage, n)) for n in sizes])

    section("Peers and limits, ns per line")
    cp_runs = sorted({p["runs"] for p in peers.values()})
    row("Python configparser (strict off, interpolation off)",
        "/".join(map(str, cp_runs)) + " runs" if cp_runs else "",
        [fmt(peers[n]["median_ns"] / n) if n in peers else None for n in sizes])
    row("QSettings, IniFormat, allKeys()", reps("QSettings"), [fmt(per_line("QSettings", n)) for n in sizes])
    row("inih ini_parse, empty callback", reps("Inih"), [fmt(per_line("Inih", n)) for n in sizes])

    def inih_result(n):
        entry = core.get(("Inih", n))
        if not entry:
            return None
        result = int(entry.get("result", 0))
        calls = int(entry.get("calls", 0))
        return ("%d calls, no error" % calls) if result == 0 else ("%d calls, first error: line %d" % (calls, result))
    row("inih outcome (lines > 199 bytes are cut into pieces)", "", [inih_result(n) for n in sizes])
    row("configparser: options found", "",
        [str(peers[n]["options"]) + (", header added" if peers[n]["header_added"] else "")
         if n in peers else None for n in sizes])
    row("read() of the whole file", reps("ReadBytes"), [fmt(per_line("ReadBytes", n)) for n in sizes])
    row("count lines with memchr (bytes in memory)", reps("MemchrLines"),
        [fmt(per_line("MemchrLines", n)) for n in sizes])

    section("Whole program (TMainForm, offscreen), ms")
    for key, label in (("open", "Open to the tree's first paint"),
                       ("preview", "Preview to the preview's paint"),
                       ("save", "Save to the preview's paint"),
                       ("batch_add", "batch add of 245 entries to the tree's paint"),
                       ("undo_batch_add", "undo of that batch add to the tree's paint"),
                       ("redo_batch_add", "redo of that batch add to the tree's paint"),
                       ("toggle", "one flag toggle to the tree's paint"),
                       ("remove", "one delete (Yes) to the tree's paint"),
                       ("remove_group", "delete (Yes) of a group to the tree's paint"),
                       ("undo_remove_group", "undo of that group's delete to the tree's paint"),
                       ("redo_remove_group", "redo of that group's delete to the tree's paint"),
                       ("delete_rows", "delete (Yes) of 1,000 selected entries to the tree's paint"),
                       ("undo_delete_rows", "undo of that delete to the tree's paint"),
                       ("set_property", "设置属性 Log=0 on 10,000 selected entries to the tree's paint"),
                       ("undo_set_property", "undo of that 设置属性 to the tree's paint"),
                       ("paste", "paste of 245 entries to the tree's paint"),
                       ("undo_paste", "undo of that paste to the tree's paint"),
                       ("apply_preview", "applying a one-character preview edit to the preview's paint"),
                       ("parse_ref", "reference: file to tree, same process"),
                       ("write_ref", "reference: flatten + SaveTextFile, same process"),
                       ("decode_ref", "reference: bytes to the preview's QString"),
                       ("memo_ref", "reference: bare QPlainTextEdit::setPlainText to paint"),
                       ("find_end", "find next (F3) from the top, text at the end, to the tree's paint"),
                       ("find_missing", "find next (F3) from the top, text missing, to the tree's paint"),
                       ("memmem_end_ref", "reference: memmem of the text at the end, same process"),
                       ("memmem_missing_ref", "reference: memmem of the missing text, same process")):
        row(label, win_runs(), [fmt(win(key, n)) for n in sizes])
    row("entries deleted / given 设置属性 / pasted (all of them in a smaller file)", "",
        ["%s / %s / %s" % (window[n].get("rows_deleted"), window[n].get("entries_set"),
                           window[n].get("pasted")) if n in window and "pasted" in window[n] else None
         for n in sizes])
    row("nodes in the deleted group", "",
        [str(window[n]["group_nodes"]) if n in window and "group_nodes" in window[n] else None
         for n in sizes])

    def checks(n):
        w = window.get(n)
        if not w:
            return None
        failed = []
        if w.get("added") != 245:
            failed.append("%s entries added" % w.get("added"))
        for key, text in (("toggled", "no toggle"), ("removed", "no delete"),
                          ("save_kept_bytes", "Save changed the bytes")):
            if not w.get(key):
                failed.append(text)
        if "found_end" in w and not w["found_end"]:
            failed.append("find missed the last entry")
        if "undone_redone" in w and not w["undone_redone"]:
            failed.append("undo or redo went wrong")
        if "applied" in w and not w["applied"]:
            failed.append("the preview edit was not applied")
        if "rows_done" in w and not w["rows_done"]:
            failed.append("a command over several rows went wrong")
        if w.get("errors"):
            failed.append("%d error boxes" % w["errors"])
        return "ok" if not failed else ", ".join(failed)
    row("checks: 245 added, flag toggled, entry and group deleted, undo and redo undid and redid, "
        "preview edit applied, the commands over several rows and their undo done, Save kept the "
        "bytes, find found the last entry, no error box", "",
        [checks(n) for n in sizes])

    section("Memory (fresh process per run), MiB")

    def mem(n, key, table):
        b = file_bytes(n)
        runs = table.get(b, []) if b else []
        return median([m[key] for m in runs if m.get(key) is not None and m[key] >= 0]) if runs else None

    mem_runs = sorted({len(v) for v in memory.values()})
    mem_label = "/".join(map(str, mem_runs)) + " runs" if mem_runs else ""
    row("peak RSS after Open", mem_label, [fmt(mib(mem(n, "rss_after", memory))) for n in sizes])
    row("peak RSS of the window before Open", mem_label, [fmt(mib(mem(n, "rss_before", memory))) for n in sizes])
    row("private memory after Open (Private_Clean + Private_Dirty)", mem_label,
        [fmt(mib(mem(n, "private_after", memory))) for n in sizes])
    row("private memory of the window before Open", mem_label,
        [fmt(mib(mem(n, "private_before", memory))) for n in sizes])
    row("of the private memory after Open: anonymous (not backed by a file)", mem_label,
        [fmt(mib(mem(n, "anonymous_after", memory))) for n in sizes])
    row("peak RSS, file read into a ConfigTree only (no window)", mem_label,
        [fmt(mib(mem(n, "rss_after", core_memory))) for n in sizes])
    row("peak RSS after Open and 1,000 flag toggles", mem_label,
        [fmt(mib(mem(n, "rss_toggles", memory))) for n in sizes])
    row("peak RSS after those and 20 preview edits applied", mem_label,
        [fmt(mib(mem(n, "rss_preview_edits", memory))) for n in sizes])

    def mem_diff(n, top, bottom):
        a, b = mem(n, top, memory), mem(n, bottom, memory)
        return a - b if a is not None and b is not None else None
    row("heap in use: growth over the 1,000 toggles, KiB", mem_label,
        [fmt(d / 1024) if (d := mem_diff(n, "heap_toggles", "heap_open")) is not None else None
         for n in sizes])
    row("heap in use: growth over the 20 applications, MiB", mem_label,
        [fmt(mib(mem_diff(n, "heap_preview_edits", "heap_toggles"))) for n in sizes])

    def held_documents(n):
        b = file_bytes(n)
        runs = memory.get(b, []) if b else []
        values = [m["held_document_nodes"] / m["nodes"] for m in runs
                  if "held_document_nodes" in m and m.get("nodes")]
        return median(values)
    row("old documents the history holds after the 20 applications", mem_label,
        [fmt(held_documents(n)) for n in sizes])

    section("Ratios (same run)")
    row("file to tree / read()", "", [mark(ratio(core_ns("FileToTree", n), core_ns("ReadBytes", n)), 3) for n in sizes],
        "≤ 3 at every size")
    row("file to tree / QSettings", "", [mark(ratio(core_ns("FileToTree", n), core_ns("QSettings", n)), 1, True)
                                         for n in sizes], "< 1 at every size")
    row("file to tree / configparser", "",
        [mark(ratio(core_ns("FileToTree", n), peers[n]["median_ns"] if n in peers else None), 1, True)
         for n in sizes], "< 1 at every size")
    row("file to tree / inih", "", [fmt(ratio(core_ns("FileToTree", n), core_ns("Inih", n))) for n in sizes],
        "reported")
    base_batch = win("batch_add", smallest)
    row("batch add / batch add at %s" % size_label(smallest), "",
        [(mark(ratio(win("batch_add", n), base_batch), 10) if n == goal_size else fmt(ratio(win("batch_add", n), base_batch)))
         for n in sizes], "≤ 10 at 10^6")
    for key, label in (("toggle", "flag toggle"), ("remove", "delete")):
        base = win(key, smallest)
        row("%s / %s at %s" % (label, label, size_label(smallest)), "",
            [fmt(ratio(win(key, n), base)) for n in sizes], "flat (tree view's work aside)")
    for top, bottom, label in (("undo_batch_add", "batch_add", "undo of the batch add / the batch add"),
                               ("redo_batch_add", "batch_add", "redo of the batch add / the batch add"),
                               ("undo_remove_group", "remove_group", "undo of a group's delete / the delete"),
                               ("redo_remove_group", "remove_group", "redo of a group's delete / the delete")):
        row(label, "", [fmt(win_ratio(top, bottom, n)) for n in sizes], "about 1 (reported)")
    for key, count, label in (("delete_rows", "rows_deleted", "delete of selected entries"),
                              ("undo_delete_rows", "rows_deleted", "its undo"),
                              ("set_property", "entries_set", "设置属性"),
                              ("undo_set_property", "entries_set", "its undo"),
                              ("paste", "pasted", "paste"),
                              ("undo_paste", "pasted", "its undo")):
        def per_row(n):
            t, w = win(key, n), window.get(n)
            return 1000 * t / w[count] if t is not None and w and w.get(count) else None
        row("%s, µs per entry" % label, "", [fmt(per_row(n)) for n in sizes],
            "flat: the rows touched, not the document")
    row("applying a one-character preview edit / Open to paint", "",
        [fmt(win_ratio("apply_preview", "open", n)) for n in sizes], "reported")
    for top, bottom, label in (("open", "parse_ref", "Open to paint / file to tree"),
                               ("preview", "write_ref", "Preview / (flatten + write)"),
                               ("save", "write_ref", "Save / (flatten + write)")):
        row(label, "", [(mark(win_ratio(top, bottom, n), 3) if n == goal_size else fmt(win_ratio(top, bottom, n)))
                        for n in sizes], "≤ 3 at 10^6")

    for top, bottom, label, limit in (
            ("set_property", "write_ref", "设置属性 on 10,000 entries / (flatten + write)", 1.5),
            ("undo_set_property", "write_ref", "its undo / (flatten + write)", 1.5),
            ("save", "write_ref", "Save / (flatten + write), the tighter goal", 1.3)):
        row(label, "", [(mark(win_ratio(top, bottom, n), limit) if n == goal_size
                         else fmt(win_ratio(top, bottom, n))) for n in sizes],
            "≤ %g at 10^6" % limit)

    for top, bottom, label in (("FindEnd", "MemmemEnd", "find, text at the end / memmem of it"),
                               ("FindMissing", "MemmemMissing", "find, text missing / memmem of it")):
        row(label, "", [(mark(ratio(core_ns(top, n), core_ns(bottom, n)), 3) if n == goal_size
                         else fmt(ratio(core_ns(top, n), core_ns(bottom, n)))) for n in sizes],
            "≤ 3 at 10^6")
    row("find, text missing / count lines with memchr", "",
        [fmt(ratio(core_ns("FindMissing", n), core_ns("MemchrLines", n))) for n in sizes], "reported")
    row("find by walking the nodes / find by the index, text missing", "",
        [fmt(ratio(core_ns("FindMissingByIndex", n), core_ns("FindMissing", n))) for n in sizes],
        "reported")
    for top, bottom, label in (("find_end", "memmem_end_ref", "window find next, text at the end / memmem"),
                               ("find_missing", "memmem_missing_ref", "window find next, text missing / memmem")):
        row(label, "", [fmt(win_ratio(top, bottom, n)) for n in sizes], "reported")

    def mem_ratio(n, key, table, minus=None):
        b = file_bytes(n)
        value = mem(n, key, table)
        if value is None or not b:
            return None
        if minus:
            value -= mem(n, minus, table)
        return value / b
    row("peak RSS after Open / file size", "",
        [mark(mem_ratio(n, "rss_after", memory), 5) for n in sizes], "≤ 5")
    row("private memory after Open / file size", "",
        [mark(mem_ratio(n, "private_after", memory), 3) for n in sizes], "≤ 3")
    # Library pages count as private only while no other program maps them, so the figure above
    # moves with what else runs; the memory that is the program's alone is the anonymous part.
    row("anonymous memory after Open / file size", "",
        [mark(mem_ratio(n, "anonymous_after", memory), 3) for n in sizes], "≤ 3")
    for key, label, goal in (("rss_toggles", "peak RSS after 1,000 toggles / after Open",
                              "about 1 (kilobytes added)"),
                             ("rss_preview_edits", "peak RSS after 20 preview edits applied / after Open",
                              "reported (at most %d old documents kept)" % 4)):
        row(label, "", [fmt(ratio(mem(n, key, memory), mem(n, "rss_after", memory))) for n in sizes],
            goal)
    row("(peak RSS after Open − before) / file size", "",
        [fmt(mem_ratio(n, "rss_after", memory, "rss_before")) for n in sizes], "")
    row("(tree-only peak RSS − before) / file size", "",
        [fmt(mem_ratio(n, "rss_after", core_memory, "rss_before")) for n in sizes], "")

    if feel or first_open:
        section("What a user feels, ms (window_bench --feel, --first-open)")

        def feel_median(n, key):
            values = [v for f in feel.get(n, []) for v in f.get(key, [])]
            return median(values)

        feel_runs = sorted({f["runs"] for fs in feel.values() for f in fs})
        for key, label, goal in (
                ("stall_toggle", "longest event-loop stall in the 4 s after a toggle", "reported"),
                ("stall_type", "longest event-loop stall in the 4 s after a typed preview character",
                 "reported"),
                ("stall_idle", "reference: longest stall in 4 s with no change at all", ""),
                ("key_down", "key to paint: Down on the tree", "reported"),
                ("key_toggle", "key to paint: a flag toggle", "reported"),
                ("key_type", "key to paint: a character typed in the preview", "reported")):
            row(label, "/".join(str(r) for r in feel_runs) + " runs" if feel_runs else "",
                [fmt(feel_median(n, key)) for n in sizes], goal)

        def open_median(n, key):
            return median([f[key] for f in first_open.get(n, []) if key in f])

        open_runs = sorted({len(fs) for fs in first_open.values()})
        row("first Open in a fresh process", "/".join(str(r) for r in open_runs) + " processes",
            [fmt(open_median(n, "first_open")) for n in sizes], "reported")
        row("first Open / a later Open in the same process", "",
            [fmt(median([f["first_open"] / f["second_open"] for f in first_open.get(n, [])
                         if f.get("second_open")])) for n in sizes], "≤ 2 at 10^6")

    if shown:
        section("Exec to the file shown, on a virtual X server (exec_to_shown.py), ms")
        programs = []
        for by_program in shown.values():
            programs += [p for p in by_program if p not in programs]

        def shown_median(n, program, key):
            f = shown.get(n, {}).get(program)
            return median([r[key] for r in f["runs"] if r.get(key) is not None]) if f else None

        def shown_runs(program):
            counts = sorted({len(by[program]["runs"]) for by in shown.values() if program in by})
            return "/".join(map(str, counts)) + " runs" if counts else ""
        for program in programs:
            row("%s: exec to the file shown" % program, shown_runs(program),
                [fmt(1000 * v) if (v := shown_median(n, program, "shown")) is not None else None
                 for n in sizes])
        for program in programs:
            row("%s: peak RSS then, MiB" % program, shown_runs(program),
                [fmt(mib(shown_median(n, program, "peak_rss"))) for n in sizes])
        own = programs[0] if programs else None
        for program in programs[1:]:
            row("%s / %s, exec to the file shown" % (own, program), "",
                [("1/%.2f %s" % (1 / r, "✓" if r <= 1 / 20 else "✗")
                  if n == goal_size and program == "featherpad" and r > 0 else
                  "1/%s" % fmt(1 / r) if r > 0 else fmt(r))
                 if (r := ratio(shown_median(n, own, "shown"), shown_median(n, program, "shown"))) is not None
                 else None for n in sizes],
                "≤ 1/20 at 10^6" if program == "featherpad" else "reported")

    header = ["measure", "runs"] + [size_label(n) for n in sizes] + ["goal"]
    out = ["| " + " | ".join(header) + " |", "|" + "|".join(["---"] * 2 + ["---:"] * len(sizes) + ["---"]) + "|"]
    for r in rows:
        out.append("| " + " | ".join(str(c) for c in r) + " |")
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv)
