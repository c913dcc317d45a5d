#!/usr/bin/env python3
"""Lists the places that pass a message to the message functions by its number.

Messages have names (runtime/errors/WzMessages.def): code names them. The
message functions are the ones that take an id of that table (FUNCTIONS, with
the place of the id among their arguments), and every function whose
std::uint32_t parameter goes on to such a place (found in the sources; it
counts in the folder of its definition and below, with its own number of
arguments). An argument at an id place is a fault when it is an integer
literal naming a row of the table (0, "no message", and numbers past the
table, the unknown ones, are not), one of the two branches of a conditional,
or a constant of the same file set to such a number.

Prints one line per fault; exits with 1 when there is any (0 otherwise).
--summary prints the count alone when there is none. The functions here are
also what the renaming script of a merged tree imports (uses()).
"""
import os
import re
import sys

TABLE = "runtime/errors/WzMessages.def"
ROOTS = ["platform", "runtime", "geometry", "graphics", "database", "fileio", "render", "modeler",
         "dwfimport", "converter", "tools", "tests", "bench", "fuzz"]
SOURCE = re.compile(r"\.(cpp|h|inc)$")

# The message functions: name -> places of the id among the arguments.
FUNCTIONS = {
    "messageText": [0],
    "formatMessage": [0],
    "formatMessageArgs": [0],
    "auditMessage": [1],
    "auditMessageArgs": [1],
    "dxfLocatedError": [2],
    "WzDxfErrorContext": [2],
    "auditColorIndex": [4],
}

ROW = re.compile(r"WZ_MESSAGE(?:_TEXT)?\(\s*(\d+)\s*,\s*(\w+)\s*,")
INT = re.compile(r"^(0[xX][0-9a-fA-F]+|\d+)[uUlL]*$")
CONDITIONAL = re.compile(r"^(?P<cond>.+?)\?(?P<a>[^?:]+):(?P<b>[^?:]+)$", re.S)
CONSTANT = re.compile(
    r"^[ \t]*(?:static\s+)?(?:inline\s+)?(?:constexpr|const)\s+(?:std::)?u?int(?:32_t)?\s+(?:const\s+)?"
    r"(\w+)\s*=\s*(0[xX][0-9a-fA-F]+|\d+)[uU]?\s*;[ \t]*(?://[^\n]*)?\n", re.M)
PARAM = re.compile(r"\s*(?:const\s+)?(?:std::)?uint32_t\s+(\w+)\s*(=\s*\S.*)?", re.S)


def table(root):
    """Rows of the message table: id -> name."""
    with open(os.path.join(root, TABLE), encoding="utf-8") as f:
        return {int(i): n for i, n in ROW.findall(f.read())}


LEXEMES = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s"]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def blank(text):
    """The text with comments, string and character literals blanked out (same
    length and line breaks), so that positions and line numbers stay."""
    return LEXEMES.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def arguments(code, start):
    """The arguments of the call whose '(' is at start: list of (begin, end)
    spans in code, and the position after ')'. None when unbalanced."""
    depth, begin, spans, i = 0, start + 1, [], start
    while i < len(code):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                if code[begin:i].strip() or spans:
                    spans.append((begin, i))
                return spans, i + 1
        elif c == "," and depth == 1:
            spans.append((begin, i)); begin = i + 1
        elif c == ";" and depth <= 1:
            return None
        i += 1
    return None


def sources(root):
    for top in ROOTS:
        for d, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(x for x in dirs if not x.startswith("build"))
            for f in sorted(files):
                if SOURCE.search(f):
                    p = os.path.join(d, f)
                    yield os.path.relpath(p, root)


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="surrogateescape") as f:
        return f.read()


GROUP = re.compile(r"\(([^()]*)\)")
NAME_BEFORE = re.compile(r"\b(\w+)\s*$")
BODY_AFTER = re.compile(r"\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?::[^{;]*)?\{")
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype"}


def helpers(root, files):
    """Functions that hand a std::uint32_t parameter on to an id place:
    {(name, folder): [(min args, max args, place)]}, to a fixed point."""
    found, bodies, read_from = {}, [], set()

    def more_bodies():
        names = set(FUNCTIONS) | {name for name, _ in found}
        for path, code in files:
            if path in read_from or not any(n in code for n in names):
                continue
            read_from.add(path)
            for g in GROUP.finditer(code):
                if "uint32_t" not in g.group(1):
                    continue
                name = NAME_BEFORE.search(code, max(0, g.start() - 100), g.start())
                body = BODY_AFTER.match(code, g.end())
                if not name or not body or name.group(1) in KEYWORDS:
                    continue
                params = []
                for text in g.group(1).split(","):
                    p = PARAM.fullmatch(text)
                    params.append((p.group(1), bool(p.group(2))) if p else (None, "=" in text))
                if not any(name for name, _ in params):
                    continue
                depth, start = 0, body.end() - 1
                for j in range(start, len(code)):
                    if code[j] == "{":
                        depth += 1
                    elif code[j] == "}":
                        depth -= 1
                        if depth == 0:
                            break
                required = sum(1 for _, d in params if not d)
                bodies.append((path, name.group(1), required, len(params), params, code[start:j]))

    changed = True
    while changed:
        changed = False
        more_bodies()
        for path, name, lo, hi, params, body in bodies:
            folder = os.path.dirname(path)
            for _, _, arg in id_arguments(body, found, folder):
                for place, (param, _) in enumerate(params):
                    if param and arg.strip() == param:
                        entry = (lo, hi, place)
                        lst = found.setdefault((name, folder), [])
                        if entry not in lst:
                            lst.append(entry); changed = True
    return found


def places(name, count, found, folder):
    """Places of ids for a call of name with count arguments in folder."""
    result = set(FUNCTIONS.get(name, []))
    for (fname, fdir), entries in found.items():
        if fname == name and (folder == fdir or folder.startswith(fdir + "/")):
            result.update(p for lo, hi, p in entries if lo <= count <= hi)
    return result


def id_arguments(code, found, folder):
    """(begin, end, text) of every argument at an id place in code."""
    names = set(FUNCTIONS) | {name for name, _ in found}
    call = re.compile(r"\b(" + "|".join(sorted(names)) + r")\s*\(")
    for m in call.finditer(code):
        args = arguments(code, m.end() - 1)
        if not args:
            continue
        spans = args[0]
        for place in sorted(places(m.group(1), len(spans), found, folder)):
            if place < len(spans):
                b, e = spans[place]
                yield b, e, code[b:e]


def literal_ids(text, rows):
    """(offset, length, id) of every literal naming a row in an argument's text:
    the whole argument, or either branch of a conditional."""
    def one(piece, offset):
        s = piece.strip()
        if INT.match(s):
            v = int(re.sub(r"[uUlL]+$", "", s), 0)
            if v != 0 and v in rows:
                return [(offset + piece.index(s), len(s), v)]
        return []
    found = one(text, 0)
    if not found:
        m = CONDITIONAL.match(text)
        if m:
            found = one(m.group("a"), m.start("a")) + one(m.group("b"), m.start("b"))
    return found


def uses(root):
    """Every bare number: {path: [(offset, length, id, constant name or None)]}.
    A constant's entry points at its use; constants() gives its definition."""
    rows = table(root)
    files = [(p, blank(read(root, p))) for p in sources(root)]
    found = helpers(root, files)
    result = {}
    for path, code in files:
        consts = None
        for b, e, text in id_arguments(code, found, os.path.dirname(path)):
            if consts is None:
                consts = {m.group(1): int(m.group(2), 0) for m in CONSTANT.finditer(code)}
            for off, length, v in literal_ids(text, rows):
                result.setdefault(path, []).append((b + off, length, v, None))
            s = text.strip()
            if s in consts and consts[s] in rows and consts[s] != 0:
                result.setdefault(path, []).append((b + text.index(s), len(s), consts[s], s))
    return result


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    rows = table(root)
    faults = []
    for path, entries in sorted(uses(root).items()):
        text = read(root, path)
        for off, length, v, const in sorted(set(entries)):
            line = text.count("\n", 0, off) + 1
            what = f"constant {const} = {v}" if const else str(v)
            faults.append(f"{path}:{line}: message {what} passed by number: name it {rows[v]}")
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} message(s) passed by number")
        return 1
    if "--summary" in argv:
        print("0 messages passed by number")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
