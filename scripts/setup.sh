#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and configures
# and builds build trees. Sourced by run.sh and test.sh.
set -euo pipefail

WZ_PACKAGES=(cmake ninja-build g++ pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev zlib1g-dev libpng-dev libjpeg-dev libfreeimage-dev libsisl-dev libexpat1-dev libsqlite3-dev
  libfreetype-dev libfontconfig-dev libpolyclipping-dev libgdiplus
  clang libclang-rt-14-dev lld
  fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei)

wz_install_packages() {
  local missing=()
  for p in "${WZ_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# Unity build and precompiled headers unless WZ_UNITY=0, which builds file by
# file without them, so that each file must include what it uses.
wz_unity_options() {
  if [ "${WZ_UNITY:-1}" = "0" ]; then
    echo "-DCMAKE_UNITY_BUILD=OFF -DWZ_PCH=OFF"
  else
    echo "-DCMAKE_UNITY_BUILD=ON -DWZ_PCH=ON"
  fi
}

# wz_configure DIR C-COMPILER C++-COMPILER [cmake options...]
# A tree configured earlier with another compiler is made anew.
wz_configure() {
  local dir=$1 cc=$2 cxx=$3; shift 3
  if [ -f "$dir/CMakeCache.txt" ] && [ "$(cat "$dir/.wz-compiler" 2>/dev/null)" != "$cxx" ]; then
    rm -rf "$dir"
  fi
  if [ ! -f "$dir/build.ninja" ]; then
    CC=$cc CXX=$cxx cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    echo "$cxx" >"$dir/.wz-compiler"
  else
    cmake "$dir" "$@" >/dev/null
  fi
}

# wz_compile DIR [targets...]
wz_compile() {
  local dir=$1; shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}

# What ./run.sh builds: the engine and its client, g++, release (-O2: -O3
# costs a sixth more to compile). Only the client and the libraries it links
# are built: a library nothing in the client links yet (the modeler) is left
# to the builds that test it.
wz_release_build() {
  # shellcheck disable=SC2046
  wz_configure build gcc g++ -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DWZ_BUILD_TESTS=OFF -DWZ_SANITIZE=OFF $(wz_unity_options)
  wz_compile build wzconvert
}
