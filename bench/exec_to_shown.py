#!/usr/bin/env python3
"""Exec to the file shown, for the editor and for other programs that open the same file.

    xvfb-run -a -s '-screen 0 1280x1024x24' python3 exec_to_shown.py RUNS FILE PROGRAM...

Each PROGRAM is "name=command" (the file's path is appended to the command). For every
program, RUNS times: the file is copied to a name of its own in a scratch folder, the program
started on it with a fresh HOME (no settings, sessions or recent files of an earlier run), and
timed from just before the exec until it shows the file and has finished with it: a visible
window whose title holds the copy's name (every program here puts the open file's name in its
title once it has opened it) exists, and from then on the process's CPU time stops growing for
0.5 s; the figure is the later of the window's appearance and the last growth of the CPU time
(read from /proc every 10 ms, so to within about 10 ms). The process's peak resident size
(VmHWM) is read at that point; then it is killed. Prints one JSON line per program and file.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SETTLED = 0.5  # seconds without CPU time growing
LIMIT = 120.0  # seconds at most per run


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def peak_rss(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return None


def window_shown(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return found.returncode == 0 and found.stdout.strip() != ""


def one_run(command, path, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_STATE_HOME=os.path.join(home, ".local/state"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"))
    env.pop("QT_QPA_PLATFORM", None)  # the real window on the X server
    name = os.path.basename(path)
    start = time.perf_counter()
    process = subprocess.Popen(command + [path], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown_at = None
        last_ticks, last_growth = -1, start
        while True:
            now = time.perf_counter()
            if now - start > LIMIT or process.poll() is not None:
                return None
            ticks = cpu_ticks(process.pid)
            if ticks != last_ticks:
                last_ticks, last_growth = ticks, now
            if shown_at is None and window_shown(name):
                shown_at = time.perf_counter()
            if shown_at is not None and now - max(last_growth, shown_at) >= SETTLED:
                return {"shown": max(shown_at, last_growth) - start, "window": shown_at - start,
                        "peak_rss": peak_rss(process.pid)}
            time.sleep(0.01)
    finally:
        process.send_signal(signal.SIGKILL)
        process.wait()


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    runs, source = int(sys.argv[1]), sys.argv[2]
    programs = [arg.split("=", 1) for arg in sys.argv[3:]]
    scratch = tempfile.mkdtemp(prefix="exec-to-shown.")
    try:
        for name, command in programs:
            figures = []
            for r in range(runs):
                home = os.path.join(scratch, f"home-{name}-{r}")
                os.makedirs(home)
                copy = os.path.join(scratch, f"shown-{name}-{r}-{os.path.basename(source)}")
                shutil.copyfile(source, copy)
                figure = one_run(command.split(), copy, home)
                os.remove(copy)
                if figure:
                    figures.append(figure)
                print(f"  {name} run {r + 1}/{runs}: "
                      + (f"{figure['shown'] * 1000:.0f} ms" if figure else "failed"),
                      file=sys.stderr)
            print(json.dumps({"program": name, "file": source,
                              "bytes": os.path.getsize(source), "runs": figures}), flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
