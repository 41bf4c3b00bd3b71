#!/usr/bin/env python3
"""Times Python's configparser reading configuration files; prints one JSON object per file.

    configparser_bench.py RUNS FILE...

The parser is ConfigParser(strict=False, interpolation=None): section names repeat in these
files and values hold "%". The file is read as latin-1, so that GBK and 0xFF bytes are taken as
they are and never fail to decode. A file whose first lines stand before any section header
would stop configparser with MissingSectionHeaderError; such a file is read with a section
header line put in front of its lines in memory (the file itself is not changed). Whether that
was needed is decided once per file, before the timed runs, and reported as "header_added".
Each run opens the file, parses it and keeps the parser until the clock has stopped, so that
freeing it is not counted. The garbage collector stays on, as in any program.
"""
import configparser
import itertools
import json
import statistics
import sys
import time

DUMMY_HEADER = "[__before_first_section__]\n"


def parse(path, add_header):
    parser = configparser.ConfigParser(strict=False, interpolation=None)
    with open(path, encoding="latin-1") as f:
        parser.read_file(itertools.chain([DUMMY_HEADER], f) if add_header else f, source=path)
    return parser


def needs_header(path):
    try:
        parse(path, False)
        return False
    except configparser.MissingSectionHeaderError:
        return True


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    runs = int(argv[1])
    for path in argv[2:]:
        add_header = needs_header(path)
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            parser = parse(path, add_header)
            times.append((time.perf_counter() - start) * 1e9)
            sections = len(parser.sections())
            options = sum(len(parser[s]) for s in parser.sections())
            del parser
        with open(path, "rb") as f:
            lines = f.read().count(b"\n")
        print(json.dumps({"file": path, "lines": lines, "runs": runs, "ns": times,
                          "median_ns": statistics.median(times), "header_added": add_header,
                          "sections": sections, "options": options}))
        sys.stdout.flush()


if __name__ == "__main__":
    main(sys.argv)
