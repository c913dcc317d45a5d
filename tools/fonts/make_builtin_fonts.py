#!/usr/bin/env python3
"""Writes render/text/WzBuiltinFontData.inc, the shape data of the built-in fonts.

Characters 32 to 126 of the text font (shared by the GD&T font) are converted
from the Hershey Roman simplex set (rowmans.jhf of the hershey-fonts data);
the line feed, the degree, plus-minus and diameter symbols (also at 127, 128
and 129, where older drawings' %%127, %%128 and %%129 find them), the
missing-glyph box (U+FFFD, drawn for characters the font lacks), the geometric
tolerance symbols of the GD&T font (on the lower-case letters the tolerance
frame uses), the one-shape font and the six linetype symbols are drawn here. The output is committed: the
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

# Geometric tolerance symbols (ISO 1101 / ASME Y14.5 shapes) of the GD&T
# font, on the lower-case letters a tolerance frame's text selects them by
# ("{\\Fgdt;j}" is the position symbol). Drawn in half units (code 3 halves
# the vectors, code 4 restores them): capitals are 42 high, a symbol fills a
# box 4 to 44 wide and 0 to 42 high, advance 50 (25 in font units).
class Pen:
    """Shape commands from absolute points in half units."""

    def __init__(self):
        self.out = [3, 2]
        self.x, self.y = 0, 0

    def move(self, x, y):
        self.out += [2, 8, signed(x - self.x), signed(y - self.y)]
        self.x, self.y = x, y

    def polyline(self, *pts):
        self.move(*pts[0])
        self.out += [1, 9]
        for x, y in pts[1:]:
            self.out += [signed(x - self.x), signed(y - self.y)]
            self.x, self.y = x, y
        self.out += [0, 0]

    def arc(self, cx, cy, r, start_octant, count):
        """Counter-clockwise octant arc from octant start (count 0: full circle)."""
        cos = [1, 0.7071, 0, -0.7071, -1, -0.7071, 0, 0.7071]
        sin = [0, 0.7071, 1, 0.7071, 0, -0.7071, -1, -0.7071]
        self.move(round(cx + r * cos[start_octant]), round(cy + r * sin[start_octant]))
        self.out += [1, 10, r, (start_octant << 4) | count]
        end = (start_octant + (count or 8)) % 8
        self.x, self.y = round(cx + r * cos[end]), round(cy + r * sin[end])

    def circle(self, cx, cy, r):
        self.arc(cx, cy, r, 0, 0)

    def done(self, advance=50):
        self.move(advance, 0)
        return self.out + [4, 2]


def gdt_symbol(draw):
    pen = Pen()
    draw(pen)
    return pen.done()


def circled_letter(glyph):
    """A Hershey capital at half size (its units taken as half units), centred in a circle."""
    left, right, strokes = glyph
    pts = [[(x - left, 9 - y) for x, y in stroke] for stroke in strokes]
    xs = [x for stroke in pts for x, _ in stroke]
    ys = [y for stroke in pts for _, y in stroke]
    dx = 24 - (min(xs) + max(xs)) // 2
    dy = 21 - (min(ys) + max(ys)) // 2

    def draw(pen):
        pen.circle(24, 21, 20)
        for stroke in pts:
            moved = [(x + dx, y + dy) for x, y in stroke]
            if len(moved) > 1:
                pen.polyline(*moved)
    return draw


def arrow(pen, tail, tip, heads):
    pen.polyline(tail, tip)
    pen.polyline(tip, heads[0], heads[1], tip)


GDT_SYMBOLS = [
    ("a", "angularity", lambda p: p.polyline((44, 23), (4, 0), (44, 0))),
    ("b", "perpendicularity", lambda p: (p.polyline((4, 0), (44, 0)), p.polyline((24, 0), (24, 42)))),
    ("c", "flatness", lambda p: p.polyline((4, 9), (30, 9), (44, 33), (18, 33), (4, 9))),
    ("d", "profile of a surface", lambda p: (p.arc(24, 11, 20, 0, 4), p.polyline((4, 11), (44, 11)))),
    ("e", "circularity", lambda p: p.circle(24, 21, 20)),
    ("f", "parallelism", lambda p: (p.polyline((4, 0), (28, 42)), p.polyline((20, 0), (44, 42)))),
    ("g", "cylindricity", lambda p: (p.circle(24, 21, 12), p.polyline((4, 11), (23, 43)),
                                     p.polyline((25, -1), (44, 31)))),
    ("h", "circular runout", lambda p: arrow(p, (6, 2), (40, 36), ((28, 31), (35, 24)))),
    ("i", "symmetry", lambda p: (p.polyline((4, 21), (44, 21)), p.polyline((10, 11), (38, 11)),
                                 p.polyline((10, 31), (38, 31)))),
    ("j", "position", lambda p: (p.circle(24, 21, 13), p.polyline((4, 21), (44, 21)),
                                 p.polyline((24, 1), (24, 41)))),
    ("k", "profile of a line", lambda p: p.arc(24, 11, 20, 0, 4)),
    ("r", "concentricity", lambda p: (p.circle(24, 21, 20), p.circle(24, 21, 10))),
    ("t", "total runout", lambda p: (p.polyline((2, 4), (18, 4)), arrow(p, (2, 4), (28, 30), ((18, 26), (24, 20))),
                                     arrow(p, (18, 4), (44, 30), ((34, 26), (40, 20))))),
]
# Material conditions and the projected tolerance zone: circled capitals.
GDT_CIRCLED = [("l", "least material condition", "L"), ("m", "maximum material condition", "M"),
               ("s", "regardless of feature size", "S"), ("p", "projected tolerance zone", "P")]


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
    symbols = {letter: gdt_symbol(draw) for letter, _, draw in GDT_SYMBOLS}
    for letter, _, capital in GDT_CIRCLED:
        symbols[letter] = gdt_symbol(circled_letter(glyphs[ord(capital) - 32]))
    symbols["n"] = DIAMETER
    gdt_ascii = [(number, name, symbols.get(chr(number), commands)) for number, name, commands in ascii_shapes]
    gdt_font = [info("tolerance font", 21, 6, 2), (10, "lf", LINE_FEED)] + gdt_ascii + [
        (130, "degree", DEGREE), (131, "plusminus", PLUS_MINUS), (132, "diameter", DIAMETER),
        (256, "degree", DEGREE), (257, "plusminus", PLUS_MINUS), (258, "diameter", DIAMETER)] + \
        LEGACY_SYMBOLS + [(0xFFFD, "missing", MISSING_GLYPH)]
    shape_font = [(32, "", SPACE)]

    out = []
    out.append("// Generated by tools/fonts/make_builtin_fonts.py; do not edit.\n")
    out.append("//\n// Characters 32 to 126 of the built-in text and GD&T fonts (but the GD&T\n"
               "// font's tolerance symbols) are converted from the Hershey Roman simplex\n"
               "// font. Its licence asks that these acknowledgements travel with the data:\n//\n")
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
