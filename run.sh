#!/usr/bin/env bash
# Sets everything up (idempotent) and runs the engine's command-line client.
# Without arguments it converts the sample drawing of samples/ to PNG and
# prints where the image is; arguments go to the client (./run.sh --help).
# The build runs in the project folder, the client in the caller's folder, so
# that relative paths in the arguments mean what the caller means.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
(
  cd "$root"
  source scripts/setup.sh
  wz_install_packages
  # The build's own output is shown only when it fails.
  if ! log=$(wz_release_build 2>&1); then
    printf '%s\n' "$log" >&2
    exit 1
  fi
)
if [ $# -eq 0 ]; then
  mkdir -p "$root/build/samples"
  exec "$root/build/tools/wzconvert" "$root/samples/sample-plan.dxf" -o "$root/build/samples/sample-plan" --format png
fi
exec "$root/build/tools/wzconvert" "$@"
