#!/usr/bin/env python3
"""Writes render/text/WzBuiltinFontData.inc, the shape data of the built-in fonts.

Characters 32 to 126 of the text font (shared by the GD&T font) are converted
from the Hershey Roman simplex set (rowmans.jhf of the hershey-fonts data);
the line feed, the degree, plus-minus and diameter symbols (also at 127, 128
and 129, where older drawings' %%127, %%128 and %%129 find them), the
missing-glyph box (U+FFFD, drawn for characters the font lacks), the one-shape
font and the six linetype symbols are drawn here. The output is committed: the
build never needs the Hershey data.

    tools/fonts/make_builtin_fonts.py /path/to/rowmans.jhf > render/text/WzBuiltinFontData.inc
"""
import struct
import sys

HERSHEY_NOTICE = """\
The Hershey Fonts were originally created by Dr. A. V. Hershey while working
at the U. S. National Bureau of Standards.
The format of the Font data in this distribution was originally created by
  James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821
  (mit-eddie!ci-dandelion!hurt)"""


def signed(v):
    assert -128 <= v <= 127, v
    return v & 0xFF


def read_jhf(path):
    """Glyphs in file order: (left, right, strokes), strokes as point lists."""
    text = open(path, encoding="ascii").read()
    glyphs = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        count = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * count and i < len(lines):
            data += lines[i]
            i += 1
        pairs = [data[k:k + 2] for k in range(0, 2 * count, 2)]
        left = ord(pairs[0][0]) - ord("R")
        right = ord(pairs[0][1]) - ord("R")
        strokes, current = [], []
        for p in pairs[1:]:
            if p == " R":
                if current:
                    strokes.append(current)
                current = []
                continue
            current.append((ord(p[0]) - ord("R"), ord(p[1]) - ord("R")))
        if current:
            strokes.append(current)
        glyphs.append((left, right, strokes))
    return glyphs


def hershey_shape(left, right, strokes):
    """Commands of one glyph: baseline y = 9 becomes 0, the left margin x = 0."""
    out = []
    cx, cy = 0, 0
    for stroke in strokes:
        pts = [(x - left, 9 - y) for x, y in stroke]
        sx, sy = pts[0]
        out += [2, 8, signed(sx - cx), signed(sy - cy), 1]
        cx, cy = sx, sy
        if len(pts) == 1:
            # A single point: a dot (pen down, then up).
            continue
        out.append(9)
        for x, y in pts[1:]:
            if (x, y) == (cx, cy):
                continue
            out += [signed(x - cx), signed(y - cy)]
            cx, cy = x, y
        out += [0, 0]
    out += [2, 8, signed(right - left - cx), signed(-cy)]
    return out


# Shapes of our own, in the text font's units (capitals 21 high).
LINE_FEED = [2, 8, 0, signed(-34)]
DEGREE = [2, 8, 7, 18, 1, 10, 3, 0x00, 2, 8, 3, signed(-18)]
PLUS_MINUS = [2, 8, 8, 5, 1, 8, 0, 12, 2, 8, signed(-6), signed(-6), 1, 8, 12, 0,
              2, 8, signed(-12), signed(-9), 1, 8, 12, 0, 2, 8, 2, signed(-2)]
DIAMETER = [2, 8, 16, 10, 1, 10, 7, 0x00, 2, 8, signed(-14), signed(-9), 1, 8, 14, 18,
            2, 8, 2, signed(-19)]
SMALL_O_SLASH = [2, 8, 12, 7, 1, 10, 5, 0x00, 2, 8, signed(-10), signed(-6), 1, 8, 12, 12,
                 2, 8, 2, signed(-13)]
# An empty box as tall as the capitals: what a character the font lacks draws as.
MISSING_GLYPH = [2, 8, 3, 0, 1, 8, 14, 0, 8, 0, 21, 8, signed(-14), 0, 8, 0, signed(-21),
                 2, 8, 17, 0]
SPACE = [2, 8, 12, 0]

# Linetype symbols: sizes in tenths of a unit (codes 3 and 4 scale down and back).
def tenths(commands, div=10):
    return [3, div] + commands + [4, div]

LINETYPE = [
    (32, "", tenths([2, 8, 1, 0])),
    (130, "TRACK1", tenths([2, 8, 0, signed(-1), 1, 8, 0, 2, 2, 8, 0, signed(-1)])),
    (131, "ZIG", tenths([1, 8, 1, 2, 8, 2, signed(-4), 8, 1, 2], 20)),
    (132, "BOX", tenths([2, 8, signed(-1), signed(-1), 1, 8, 2, 0, 8, 0, 2, 8, signed(-2), 0,
                         8, 0, signed(-2), 2, 8, 1, 1])),
    (133, "CIRC1", tenths([2, 8, 1, 0, 1, 10, 1, 0x00, 2, 8, signed(-1), 0])),
    (134, "BAT", tenths([2, 8, 0, signed(-1), 1, 12, 0, 2, 127, 12, 0, signed(-2), 127,
                         2, 8, 0, 1])),
    (135, "AMZIGZAG", tenths([1, 8, 1, 1, 8, 1, signed(-2), 8, 1, 2, 8, 1, signed(-1)])),
]


def info(name, above, below, modes):
    return (0, name, [above, below, modes, 0, 0])


def pack(shapes):
    """Index (16-bit number, 32-bit offset) and data; returns (count, data size, bytes)."""
    data = bytearray()
    index = bytearray()
    for number, name, commands in shapes:
        index += struct.pack("<HI", number, len(data))
        data += name.encode("ascii") + b"\0" + bytes(commands) + b"\0"
    return len(shapes), len(data), bytes(index + data)


def c_array(name, blob):
    rows = []
    for k in range(0, len(blob), 20):
        rows.append("    " + ", ".join(str(b) for b in blob[k:k + 20]) + ",")
    return "const unsigned char %s[] = {\n%s\n};\n" % (name, "\n".join(rows))


def main():
    glyphs = read_jhf(sys.argv[1])
    assert len(glyphs) >= 95, len(glyphs)
    ascii_shapes = [(32 + k, "", hershey_shape(*glyphs[k])) for k in range(95)]
    # The codes %%127, %%128 and %%129 of older drawings.
    LEGACY_SYMBOLS = [(127, "degree", DEGREE), (128, "plusminus", PLUS_MINUS), (129, "diameter", DIAMETER)]
    text_font = [info("romansmr font", 21, 6, 2), (10, "lf", LINE_FEED)] + ascii_shapes + [
        (256, "degree", DEGREE), (257, "plusminus", PLUS_MINUS), (258, "diameter", DIAMETER),
        (176, "degree", DEGREE), (177, "plusminus", PLUS_MINUS), (248, "oslash", SMALL_O_SLASH),
        (216, "diameter", DIAMETER)] + LEGACY_SYMBOLS + [(0xFFFD, "missing", MISSING_GLYPH)]
    gdt_font = [info("tolerance font", 21, 6, 2), (10, "lf", LINE_FEED)] + ascii_shapes + [
        (130, "degree", DEGREE), (131, "plusminus", PLUS_MINUS), (132, "diameter", DIAMETER),
        (256, "degree", DEGREE), (257, "plusminus", PLUS_MINUS), (258, "diameter", DIAMETER)] + \
        LEGACY_SYMBOLS + [(0xFFFD, "missing", MISSING_GLYPH)]
    shape_font = [(32, "", SPACE)]

    out = []
    out.append("// Generated by tools/fonts/make_builtin_fonts.py; do not edit.\n")
    out.append("//\n// Characters 32 to 126 of the built-in text and GD&T fonts are converted\n"
               "// from the Hershey Roman simplex font. Its licence asks that these\n"
               "// acknowledgements travel with the data:\n//\n")
    out += ["// " + line + "\n" for line in HERSHEY_NOTICE.split("\n")]
    out.append("//\n// Each table: index entries (16-bit shape number, 32-bit offset into the\n"
               "// data, little-endian), then the shape records (name, 0, commands, 0).\n\n")
    for name, shapes in (("kWzTextFontShapes", text_font), ("kWzGdtFontShapes", gdt_font),
                         ("kWzShapeFontShapes", shape_font), ("kWzLinetypeShapes", LINETYPE)):
        count, size, blob = pack(shapes)
        out.append("constexpr int %sCount = %d;\n" % (name, count))
        out.append("constexpr int %sDataSize = %d;\n" % (name, size))
        out.append(c_array(name, blob))
        out.append("\n")
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
