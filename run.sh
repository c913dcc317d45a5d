#!/usr/bin/env bash
# Sets everything up (idempotent) and runs the engine's command-line client.
# Without arguments it converts the sample drawing of samples/ to PNG and
# prints where the image is; arguments go to the client (./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
wz_install_packages
# The build's own output is shown only when it fails.
if ! log=$(wz_release_build 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  mkdir -p build/samples
  exec ./build/tools/wzconvert samples/sample-plan.dxf -o "$PWD/build/samples/sample-plan" --format png
fi
exec ./build/tools/wzconvert "$@"
