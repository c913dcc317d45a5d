#!/usr/bin/env python3
"""Lists the filing entry points still written by hand, one a line (file,
line, class and entry point), under the folders given (the whole tree
without), with the count at the end. The entry points are those that
count-filing.py counts.
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("count_filing", os.path.join(HERE, "count-filing.py"))
count_filing = importlib.util.module_from_spec(spec)
spec.loader.exec_module(count_filing)


def main():
    folders = [os.path.normpath(f) for f in sys.argv[1:]]
    total = 0
    for path in sorted(count_filing.sources()):
        rel = os.path.relpath(path, count_filing.ROOT)
        if path.endswith(".def") or (folders and not any(rel.startswith(f + os.sep) for f in folders)):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in count_filing.ENTRY.finditer(text):
            total += 1
            line = text.count("\n", 0, m.start()) + 1
            name = m.group(0).split("(", 1)[0].split()[-1]
            print(f"{rel}:{line} {name}")
    print(f"{total} entry points")
    return 0


if __name__ == "__main__":
    sys.exit(main())
