#!/usr/bin/env bash
# Times `murolux convert` on a 6000 x 4000 JPEG (the sample photo scaled up)
# with 16 colours, smoothing 16, auto-enhance and contrast 128: wall time with
# hyperfine, CPU time and peak memory of each run with GNU time, and
# `vips gaussblur` of the same picture in the same run as a reference.
# Usage: bench/convert_cli.sh [BUILD_DIR] [PHOTO] [RUNS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
photo=${2:-}
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "$photo" ]; then
  photo=$work/big.jpg
  convert "$root/tests/data/photos/coffee.png" -resize '6000x4000!' -quality 90 "$photo"
fi
convert "$photo" "$work/big.ppm"
murolux=("$build/murolux" convert "$photo" "$work/out.jpg" --smoothing 16 --colours 16 --auto-enhance --contrast 128)
echo "photo: $photo ($(identify -format '%wx%h' "$photo")), cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$runs"); do
  /usr/bin/time -f "run $i: %e s wall, %U s user, %S s system, %M KB peak" "${murolux[@]}" 2>&1 >/dev/null | tail -1
done
if command -v hyperfine >/dev/null; then
  hyperfine -w1 -r "$runs" --export-json "$work/times.json" "${murolux[*]}" \
    "vips gaussblur $work/big.ppm $work/vips.ppm 16"
  python3 -c 'import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("median %.3f s: %s" % (r["median"], r["command"].split()[0] + " " + r["command"].split()[1]))' "$work/times.json"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
