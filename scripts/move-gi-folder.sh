#!/usr/bin/env bash
# Moves the graphics interface from graphics/gi/ to the top folder gi/: the
# library lies below the database, and its folder now says so. Every tracked
# file under graphics/gi/ moves to the same place under gi/, and every
# mention of "graphics/gi/" in a tracked text file (includes, CMake files,
# scripts, README) becomes "gi/". Safe to run again on a tree where files
# were added under graphics/gi/ or new includes name it: it moves what is
# left and rewrites what still names the old folder.
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"
self=scripts/move-gi-folder.sh

git ls-files -z graphics/gi | while IFS= read -r -d '' f; do
  dest="gi/${f#graphics/gi/}"
  mkdir -p "$(dirname "$dest")"
  git mv -k "$f" "$dest"
done
# Folders git mv leaves empty.
if [ -d graphics/gi ]; then find graphics/gi -depth -type d -empty -delete; fi

# Only the files rewritten here are staged: other changes in the tree stay as
# they were. A tree that names the old folder nowhere is left as it is.
{ git grep -lzI 'graphics/gi/' -- . ":(exclude)$self" || true; } |
  while IFS= read -r -d '' f; do
    sed -i 's#graphics/gi/#gi/#g' "$f"
    git add -- "$f"
  done
