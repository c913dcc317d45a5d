#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and configures
# and builds one build tree. Sourced by run.sh and test.sh.
set -euo pipefail

WZ_PACKAGES=(cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev zlib1g-dev libfreeimage-dev libsisl-dev libexpat1-dev libsqlite3-dev
  libfreetype-dev libfontconfig-dev libpolyclipping-dev libgdiplus
  clang libclang-rt-14-dev)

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

# wz_build DIR [cmake options...]
wz_build() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  else
    cmake "$dir" "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)"
}
