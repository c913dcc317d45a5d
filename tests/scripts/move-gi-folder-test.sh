#!/usr/bin/env bash
# scripts/move-gi-folder.sh on a small repository: the first run moves the
# folder and rewrites its mentions, a second run succeeds and changes
# nothing, and edits of the tree it does not make are neither staged nor lost.
set -euo pipefail
script="$1/scripts/move-gi-folder.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Spelt in two parts: the script rewrites every tracked mention of the old
# folder followed by a slash, this file's own too.
old="graphics/""gi"
git init -q .
git config user.email test@example.invalid
git config user.name test
mkdir -p scripts "$old/clip" other
cp "$script" scripts/
printf '#pragma once\n' >"$old/clip/A.h"
printf '#include "%s/clip/A.h"\n' "$old" >other/B.cpp
printf 'unrelated\n' >other/C.txt
git add -A
git commit -q -m start

fail() { echo "FAIL: $*" >&2; exit 1; }
bash scripts/move-gi-folder.sh || fail "first run failed"
[ -f gi/clip/A.h ] || fail "gi/clip/A.h not moved"
[ ! -e "$old" ] || fail "$old left behind"
grep -q '"gi/clip/A.h"' other/B.cpp || fail "include not rewritten"
git commit -q -m moved

printf 'edited\n' >>other/C.txt
before=$(git status --porcelain; git diff; git diff --cached)
bash scripts/move-gi-folder.sh || fail "second run failed"
after=$(git status --porcelain; git diff; git diff --cached)
[ "$before" = "$after" ] || fail "second run changed the tree or the index"
! git grep -q "$old" -- . ':(exclude)scripts/move-gi-folder.sh' || fail "$old still named"
echo "ok"
