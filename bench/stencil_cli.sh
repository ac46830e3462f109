#!/usr/bin/env bash
# Times `murolux stencil` on a 6000 x 4000 photo with 8 colours, writing SVG
# and PNG sheets, and prints the wall time and peak memory of each run (GNU time).
# Usage: bench/stencil_cli.sh [BUILD_DIR] [PHOTO] [RUNS]
# Without PHOTO, one is made from tests/data/photos/coffee.png, scaled up with
# ImageMagick and given a little grain so that the sheets have fine edges.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
photo=${2:-}
runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "$photo" ]; then
  photo=$work/photo.jpg
  convert "$root/tests/data/photos/coffee.png" -resize '6000x4000!' -attenuate 0.15 +noise Gaussian \
    -quality 92 "$photo"
fi
echo "photo: $photo ($(identify -format '%wx%h' "$photo")), cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$runs"); do
  rm -rf "$work/out"
  /usr/bin/time -f "run $i: %e s wall, %U s user, %S s system, %M KB peak" \
    "$build/murolux" stencil "$photo" "$work/out" --colours 8 --format both >/dev/null
done
echo "output: $(du -sh "$work/out" | cut -f1) in $(ls "$work/out" | wc -l) files"
