#!/usr/bin/env python3
"""Lists the include lines of the engine's sources that break the library order.

Each source file belongs to one library (by its folder, as the CMake files
build them). A file may include headers of its own library and of the
libraries it depends on; an include of a library above it or beside it runs
up the order. A private record (a header named ...Impl.h) may be included only
inside its own library. Tests, benchmarks, fuzz harnesses and tools are not
checked: they sit above everything.

Prints one line per fault and a count per pair of libraries; exits with 1 when
there is any fault (0 otherwise). --summary prints the counts and the faults
alone. The
private records of WAITING (and those one library of WAITING_LIBRARIES reaches
in another) are still reached from outside their library: they are listed as
waiting and do not fail the check; any other one does, and so does an entry of
either list that no longer occurs (take it out of the list).
"""
import os
import re
import sys

# Library of a path below the project root: the first matching prefix wins.
FOLDERS = [
    ("platform/", "platform"),
    ("runtime/", "runtime"),
    ("geometry/", "geometry"),
    ("gi/", "gi"),
    ("graphics/vectorizer/", "graphics"),
    ("graphics/gs/", "gs"),
    ("graphics/rasterdevice/", "rasterdevice"),
    ("database/", "database"),
    ("fileio/", "fileio"),
    ("render/", "render"),
    ("modeler/", "modeler"),
    ("dwfimport/", "dwfimport"),
    ("converter/", "converter"),
]

# What each library links directly (the CMake files' dependencies).
DEPENDS = {
    "platform": [],
    "runtime": ["platform"],
    "geometry": ["runtime"],
    "gi": ["runtime", "geometry"],
    "database": ["runtime", "geometry", "gi"],
    "fileio": ["database"],
    "graphics": ["gi", "database"],
    "gs": ["graphics"],
    "rasterdevice": ["gs", "platform"],
    "render": ["runtime", "geometry", "gi", "database", "gs"],
    "modeler": ["database"],
    "dwfimport": ["render", "database", "gi", "geometry", "runtime"],
    "converter": ["render", "rasterdevice", "gs", "graphics", "fileio", "database", "runtime", "platform", "dwfimport", "modeler"],
}

# Private includes still to be removed: (including file, included header).
WAITING = set()

# Libraries still reaching private records of the one below, as pairs
# (including library, library of the record). A pair that no longer occurs is stale too.
WAITING_LIBRARIES = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE = re.compile(r"\.(cpp|h|inc|def)$")


def library_of(path):
    for prefix, lib in FOLDERS:
        if path.startswith(prefix):
            return lib
    return None


def below(lib):
    seen, work = set(), [lib]
    while work:
        for dep in DEPENDS.get(work.pop(), []):
            if dep not in seen:
                seen.add(dep)
                work.append(dep)
    return seen


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    summary = "--summary" in sys.argv[1:]
    allowed = {lib: below(lib) | {lib} for lib in DEPENDS}
    faults, counts, waiting, waiting_libraries = [], {}, set(), set()
    for prefix, _ in FOLDERS:
        top = os.path.join(root, prefix)
        if not os.path.isdir(top):
            continue
        for folder, _dirs, files in os.walk(top):
            for name in sorted(files):
                if not SOURCE.search(name):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                lib = library_of(path)
                if lib is None or library_of(path) != library_of(prefix):
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = library_of(m.group(1))
                        if target is None or target == lib:
                            continue
                        if target not in allowed[lib]:
                            kind = "up"
                        elif os.path.basename(m.group(1)).endswith("Impl.h"):
                            kind = "private"
                            if (path, m.group(1)) in WAITING:
                                waiting.add((path, m.group(1)))
                                kind = "waiting"
                            elif (lib, target) in WAITING_LIBRARIES:
                                waiting_libraries.add((lib, target))
                                kind = "waiting"
                        else:
                            continue
                        faults.append(f"{path}:{number}: {kind}: {lib} includes {m.group(1)} ({target})")
                        key = (kind, lib, target)
                        counts[key] = counts.get(key, 0) + 1
    stale = sorted(WAITING - waiting)
    for path, header in stale:
        faults.append(f"{path}: stale: no longer includes {header}; take it out of WAITING")
    for lib, target in sorted(WAITING_LIBRARIES - waiting_libraries):
        faults.append(f"{lib} -> {target}: stale: no private include left; take it out of WAITING_LIBRARIES")
    failing = [f for f in faults if ": waiting: " not in f]
    for fault in faults if not summary else failing:
        print(fault)
    for (kind, lib, target), n in sorted(counts.items()):
        print(f"{n:5d} {kind:7s} {lib} -> {target}")
    print(f"{len(failing)} include(s) break the library order, {len(faults) - len(failing)} waiting")
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
