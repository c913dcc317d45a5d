#!/usr/bin/env python3
"""Writes database/hatch/patterns/WzHatchPatternTables.inc, the built-in
imperial and metric pattern tables, from imperial.pat and metric.pat beside it.

Each table: pattern count (int32); per pattern its name length (uint8), name,
line count (int32), per line five doubles (angle in radians, base x, base y,
offset along and across the line), dash count (int32) and the dashes; all
little-endian. The metric table follows the imperial order with the JIS
patterns after INSUL; a pattern metric.pat defines takes those values, the
ACAD_ISO patterns and SOLID stay as they are, every other is scaled by 25.4.
The output is committed; run again after changing a .pat file:

    tools/patterns/make_pattern_tables.py > database/hatch/patterns/WzHatchPatternTables.inc
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PATTERNS = os.path.join(HERE, "..", "..", "database", "hatch", "patterns")


def read_pat(path):
    patterns = []
    with open(path, encoding="ascii") as f:
        for raw in f:
            line = raw.split(";", 1)[0].strip()
            if not line:
                continue
            if line.startswith("*"):
                patterns.append((line[1:].split(",", 1)[0].strip(), []))
                continue
            numbers = [float(x) for x in line.split(",") if x.strip()]
            assert len(numbers) >= 5, line
            patterns[-1][1].append(numbers)
    return patterns


def scaled(lines, factor):
    return [[n[0]] + [v * factor for v in n[1:]] for n in lines]


def table(patterns):
    out = struct.pack("<i", len(patterns))
    for name, lines in patterns:
        encoded = name.encode("ascii")
        out += struct.pack("<B", len(encoded)) + encoded + struct.pack("<i", len(lines))
        for n in lines:
            out += struct.pack("<5d", math.radians(n[0]), n[1], n[2], n[3], n[4])
            out += struct.pack("<i", len(n) - 5) + b"".join(struct.pack("<d", d) for d in n[5:])
    return out


def as_array(name, data):
    rows = [", ".join("0x%02x" % b for b in data[i:i + 16]) for i in range(0, len(data), 16)]
    return "const unsigned char %s[] = {\n    %s,\n};\n" % (name, ",\n    ".join(rows))


def main():
    imperial = read_pat(os.path.join(PATTERNS, "imperial.pat"))
    own = dict(read_pat(os.path.join(PATTERNS, "metric.pat")))
    assert len(imperial) == 69
    metric = []
    for name, lines in imperial:
        if name in own:
            metric.append((name, own.pop(name)))
        elif name.startswith("ACAD_ISO") or name == "SOLID":
            metric.append((name, lines))
        else:
            metric.append((name, scaled(lines, 25.4)))
        if name == "INSUL":
            for jis in [n for n in own if n.startswith("JIS_")]:
                metric.append((jis, own.pop(jis)))
    assert not own and len(metric) == 80, own
    sys.stdout.write("// Written by tools/patterns/make_pattern_tables.py from imperial.pat and\n"
                     "// metric.pat; do not edit.\n")
    sys.stdout.write(as_array("kWzImperialPatternTable", table(imperial)))
    sys.stdout.write(as_array("kWzMetricPatternTable", table(metric)))


main()
