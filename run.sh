#!/usr/bin/env bash
# Sets everything up (idempotent) and runs the engine's command-line client.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
wz_install_packages
wz_build build -DWZ_BUILD_TESTS=OFF >/dev/null
exec ./build/tools/wzconvert "$@"
