#!/usr/bin/env bash
# Sets everything up (idempotent), builds the test suites and runs them with ctest.
# WZ_SANITIZE=0 ./test.sh builds without AddressSanitizer/UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
wz_install_packages
if [ "${WZ_SANITIZE:-1}" = "1" ]; then
  dir=build-asan; opt=-DWZ_SANITIZE=ON
else
  dir=build-test; opt=-DWZ_SANITIZE=OFF
fi
wz_build "$dir" -DWZ_BUILD_TESTS=ON "$opt"
cd "$dir"
ctest --output-on-failure -j "$(nproc)"
