#!/usr/bin/env bash
# Sets everything up (idempotent) and runs the engine's command-line client.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
wz_install_packages
# The build's own output is shown only when it fails.
if ! log=$(wz_release_build 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
exec ./build/tools/wzconvert "$@"
