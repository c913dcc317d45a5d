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

git grep -lzI 'graphics/gi/' -- . ":(exclude)$self" | xargs -0 -r sed -i 's#graphics/gi/#gi/#g'
git add -u
