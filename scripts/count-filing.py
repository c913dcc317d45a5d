#!/usr/bin/env python3
"""Counts what the classes' filing is written in, for comparing two trees.

Tables are the X-macro files (*.def) with field rows (WZ_FIELD, WZ_FIELD_THEN,
WZ_R12DWG, WZ_R12DWG_CHECKED) or named steps (WZ_STEP, WZ_R12DWG_STEP). Prints
the rows, the steps, the tables with more steps than fields, the hand-written
rows structs (a struct whose call operator only includes a table), the casts
of `this` to its record, the coding aliases that carry a group code, and the
lines of the filing entry points. --tables lists the tables with more steps
than fields.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIP = ("build", ".git", "out-img", "tests", "bench", "fuzz", "tools")
FIELD = re.compile(r"^\s*(WZ_FIELD|WZ_FIELD_THEN|WZ_R12DWG|WZ_R12DWG_CHECKED)\(")
STEP = re.compile(r"^\s*(WZ_STEP|WZ_R12DWG_STEP)\(")
ROWS = re.compile(
    r"^[ \t]*struct \w+\n[ \t]*\{\n[ \t]*template <class V, class R> void operator\(\)\(V& visit, R& r\) const\n"
    r"[ \t]*\{\n(?:#[^\n]*\n)+[ \t]*\}\n[ \t]*\};\n",
    re.M,
)
CAST = re.compile(r"static_cast<\w+Impl\*>\(WzDbObjectImpl::getImpl\(this\)\)")
ALIAS = re.compile(r"^\s*using \w+ = \w+<&\w+::\w+, *-?\d+", re.M)
ENTRY = re.compile(
    r"^\S[^\n;]*\b\w+::(readDwgFields|writeDwgFields|readDxfFields|writeDxfFields|readDxfFieldsR12|"
    r"writeDxfFieldsR12|readR12DwgFields)\([^\n]*\n\{\n.*?^\}\n",
    re.M | re.S,
)


def order_column(line):
    """The ORDER argument of a WZ_FIELD, WZ_FIELD_THEN or WZ_STEP row."""
    m = re.match(r"^\s*(WZ_FIELD_THEN|WZ_FIELD|WZ_STEP)\((.*)\)", line)
    if not m:
        return None
    args, depth, cur = [], 0, ""
    for ch in m.group(2):
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        if ch == "," and depth == 0:
            args.append(cur.strip())
            cur = ""
        else:
            cur += ch
    args.append(cur.strip())
    index = 1 if m.group(1) == "WZ_STEP" else 4
    return args[index] if len(args) > index else None


def sources():
    for folder, dirs, files in os.walk(ROOT):
        rel = os.path.relpath(folder, ROOT)
        if rel != "." and rel.split(os.sep)[0].startswith(SKIP):
            dirs[:] = []
            continue
        for name in files:
            if name.endswith((".cpp", ".h", ".def", ".inc")):
                yield os.path.join(folder, name)


def main():
    rows = steps = tables = heavy = structs = casts = aliases = entries = entry_lines = table_lines = 0
    numbered = 0
    heavy_tables = []
    for path in sources():
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        if path.endswith(".def"):
            fields = sum(1 for line in text.splitlines() if FIELD.match(line))
            named = sum(1 for line in text.splitlines() if STEP.match(line))
            if fields + named:
                tables += 1
                rows += fields + named
                steps += named
                table_lines += text.count("\n")
                if any((order_column(line) or "").isdigit() for line in text.splitlines()):
                    numbered += 1
                if named > fields:
                    heavy += 1
                    heavy_tables.append((named, fields, os.path.relpath(path, ROOT)))
            continue
        structs += len(ROWS.findall(text))
        casts += len(CAST.findall(text))
        aliases += len(ALIAS.findall(text))
        for m in ENTRY.finditer(text):
            entries += 1
            entry_lines += m.group(0).count("\n")
    print(f"tables                        {tables}")
    print(f"rows                          {rows}")
    print(f"steps                         {steps} ({100.0 * steps / max(rows, 1):.0f} % of the rows)")
    print(f"tables, more steps than fields {heavy}")
    print(f"table lines                   {table_lines}")
    print(f"tables, DXF order by number   {numbered}")
    print(f"hand-written rows structs     {structs}")
    print(f"casts of this to its record   {casts}")
    print(f"coding aliases with a group   {aliases}")
    print(f"filing entry points           {entries} ({entry_lines} lines)")
    if "--tables" in sys.argv:
        for named, fields, path in sorted(heavy_tables, reverse=True):
            print(f"  {named:3} steps {fields:3} fields  {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
