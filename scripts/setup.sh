#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds one build folder. Usage: setup.sh BUILD_DIR [cmake options...]
set -euo pipefail

packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libjpeg62-turbo-dev libpng-dev zlib1g-dev qt6-base-dev
          clang libclang-rt-14-dev libgif-dev libstb-dev libpotrace-dev libtiff-dev
          libwebp-dev libheif-dev liblcms2-dev liblzma-dev libzstd-dev libtiff-tools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
