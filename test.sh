#!/usr/bin/env bash
# Sets everything up (idempotent), builds the test suites and runs them with ctest.
# WZ_SANITIZE=0 ./test.sh builds without AddressSanitizer/UndefinedBehaviorSanitizer.
# The suites build as a unity build (fewer, larger translation units: much less CPU),
# which also keeps that build working; WZ_UNITY=0 builds file by file.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
wz_install_packages
if [ "${WZ_SANITIZE:-1}" = "1" ]; then
  dir=build-asan; opt=-DWZ_SANITIZE=ON
else
  dir=build-test; opt=-DWZ_SANITIZE=OFF
fi
wz_build "$dir" -DWZ_BUILD_TESTS=ON "$opt" -DCMAKE_UNITY_BUILD="$([ "${WZ_UNITY:-1}" = "1" ] && echo ON || echo OFF)"
(cd "$dir" && ctest --output-on-failure -j "$(nproc)")

# The fuzz harnesses run for a fixed, short number of inputs on their seed
# corpora (copied, so the seeds stay as they are) when clang is available.
if command -v clang++ >/dev/null 2>&1; then
  if [ ! -f build-fuzz/build.ninja ]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DWZ_BUILD_FUZZ=ON -DWZ_BUILD_TESTS=OFF -DWZ_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
  fi
  cmake --build build-fuzz -j "$(nproc)" --target wz_fuzz
  for f in fuzz/*.cpp; do
    n=$(basename "$f" .cpp)
    seeds=$(mktemp -d)
    [ -d "fuzz/corpus/$n" ] && cp "fuzz/corpus/$n"/* "$seeds"/
    "build-fuzz/fuzz/$n" -runs=20000 -max_len=1024 "$seeds"
    rm -rf "$seeds"
  done
fi
