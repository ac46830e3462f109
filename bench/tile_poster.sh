#!/usr/bin/env bash
# Times `murolux tile` on a converted 24-megapixel poster to a 4 x 3 grid of
# A4 sheets: wall time and peak memory of each run, the median, and the PDF's
# size beside the poster's PNG. Usage: tile_poster.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
murolux=$build/murolux
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 6000 x 4000 photo: the sample photo scaled up (ImageMagick), then converted.
convert "$root/tests/data/photos/coffee.png" -resize '6000x4000!' "$work/photo.ppm"
"$murolux" convert "$work/photo.ppm" "$work/poster.png" --colours 8 --smoothing 4 --contrast 128

times=()
for ((i = 0; i < runs; i++)); do
  /usr/bin/time -f '%e %M' -o "$work/time" \
    "$murolux" tile "$work/poster.png" "$work/poster.pdf" --no-convert --pages 4x3 --paper A4 --marks >/dev/null 2>&1
  read -r seconds kb <"$work/time"
  echo "run $((i + 1)): ${seconds} s, peak ${kb} KB"
  times+=("$seconds")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
echo "median: ${median} s on $(nproc) cores"
echo "PDF $(stat -c %s "$work/poster.pdf") bytes, poster PNG $(stat -c %s "$work/poster.png") bytes"
