#!/usr/bin/env python3
"""Writes configuration files of an exact number of lines for the benchmarks.

Each file is laid out as the editor writes it: the banner, the [config] section with its six
settings, then groups of subgroups of item entries, every entry with its property lines and a
closing empty line, every line ending in CR LF. Some names and descriptions are GBK text, every
description starts with the byte 0xFF, and one entry in 500 has a description longer than 200
bytes. Nothing is random: the same line count gives the same bytes on every machine.

    make_config.py OUT_DIR LINES...   writes OUT_DIR/lines-LINES.ini for each count
"""
import os
import sys

BANNER = ";=============== Tobrin's Grabwell.ini \xb1\xe0\xbc\xad\xc6\xf7 ===============".encode("latin-1")
SETTINGS = [b"[config]", b"PickupRadius=12", b"TelekinesisRadius=16", b"", b"PickupEnabled=1",
            b"GoldEnabled=1", b"GoldTelekinesis=1"]
LEVELS = [b"Craft", b"Unique", b"Rare", b"Set", b"Magic", b"Superior", b"Normal", b"LowQuality"]
GBK_WORDS = [b"\xb1\xe0\xbc\xad",  # 编辑
             b"\xd7\xb0\xb1\xb8",  # 装备
             b"\xce\xef\xc6\xb7",  # 物品
             b"\xb1\xa6\xca\xaf"]  # 宝石
LETTERS = b"abcdefghijklmnopqrstuvwxyz0123456789"


def entry_lines(k):
    """The lines of entry number k: its entry line, property lines and the empty line."""
    if k % 7 == 3:
        name = GBK_WORDS[k % len(GBK_WORDS)] + b" %d" % k
    else:
        name = b"Item %d" % k
    code = bytes([LETTERS[k % 26], LETTERS[(k // 26) % 36], LETTERS[(k // 936) % 36]])
    colour = b"c%d" % (1 + k % 9)
    if k % 500 == 0:
        text = b"-".join([b"Long"] * 60) + b" " + name
    elif k % 5 == 1:
        text = GBK_WORDS[(k // 5) % len(GBK_WORDS)] + b" " + name
    else:
        text = b" " + name
    lines = [b"[" + name + b"]", b'Code="' + code + b'"',
             b"Description=\xff" + colour + text + b" Dropped!",
             b"Level=" + LEVELS[k % len(LEVELS)]]
    if k % 4 == 0:
        lines.append(b"Identified=0")
    if k % 11 == 5:
        lines.append(b"isEthereal=1")
    lines.append(b"Pickup=1")
    if k % 2 == 0:
        lines.append(b"Log=1")
    lines.append(b"")
    return lines


def document_lines(count):
    lines = [BANNER] + SETTINGS
    group = 0
    entry = 0
    while len(lines) < count:
        if group % 3 == 2:
            group_name = GBK_WORDS[group % len(GBK_WORDS)] + b" %d" % group
        else:
            group_name = b"Group %d" % group
        lines.append(b";=============== " + group_name + b" ===============")
        for sub in range(4 + group % 9):
            lines.append(b";--------------- Subgroup %d.%d ---------------" % (group, sub))
            for _ in range(3 + (group * 7 + sub * 3) % 15):
                lines.extend(entry_lines(entry))
                entry += 1
            if len(lines) >= count:
                break
        group += 1
    return lines[:count]


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for arg in argv[2:]:
        count = int(arg)
        path = os.path.join(out, "lines-%d.ini" % count)
        with open(path, "wb") as f:
            f.write(b"".join(line + b"\r\n" for line in document_lines(count)))
        print(path)


if __name__ == "__main__":
    main(sys.argv)
