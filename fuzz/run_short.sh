#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a short, fixed number
# of inputs, seeded with the test suites' files, the saved crash inputs and
# fuzz/seeds (inputs made for targets that take more than a file).
# Usage: run_short.sh [BUILD_DIR] [RUNS]   (defaults: build-fuzz, 2000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
runs=${2:-2000}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DMUROLUX_FUZZ=ON -DMUROLUX_GUI=OFF -DMUROLUX_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
targets=(fuzz_jpeg_read fuzz_png_read fuzz_pnm_read fuzz_gif_read fuzz_bmp_read fuzz_pcx_read fuzz_tga_read
         fuzz_tiff_read fuzz_tiff_decompress fuzz_webp_read fuzz_heif_read)
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"

declare -A seeds=(
  [fuzz_jpeg_read]="$root/tests/data/jpeg $root/tests/data/fuzz-regressions/jpeg"
  [fuzz_png_read]="$root/tests/data/pngsuite $root/tests/data/fuzz-regressions/png"
  [fuzz_pnm_read]="$root/tests/data/pnm"
  [fuzz_gif_read]="$root/tests/data/gif $root/tests/data/fuzz-regressions/gif"
  [fuzz_bmp_read]="$root/tests/data/bmp $root/tests/data/fuzz-regressions/bmp"
  [fuzz_pcx_read]="$root/tests/data/pcx $root/tests/data/fuzz-regressions/pcx"
  [fuzz_tga_read]="$root/tests/data/tga $root/tests/data/fuzz-regressions/tga"
  [fuzz_tiff_read]="$root/tests/data/tiff/libtiff $root/tests/data/tiff/seq $root/tests/data/tiff/bigtiff $root/tests/data/tiff/compression $root/tests/data/tiff/pillow $root/tests/data/tiff/malformed $root/tests/data/fuzz-regressions/tiff"
  [fuzz_tiff_decompress]="$root/fuzz/seeds/tiff-decompress $root/tests/data/fuzz-regressions/tiff-decompress"
  [fuzz_webp_read]="$root/tests/data/webp"
  [fuzz_heif_read]="$root/tests/data/heif $root/tests/data/fuzz-regressions/heif"
)
# libheif's HEVC decoder spends many seconds on some damaged streams (the
# library's slowness, not ours); the short pass is after crashes.
declare -A timeouts=([fuzz_heif_read]=60)
# It also sizes its buffers by the stream's own picture size: a damaged file of
# a few hundred bytes can take over 2 GB inside the library (heif-convert too).
declare -A rss_limits=([fuzz_heif_read]=8192)
for t in "${targets[@]}"; do
  dirs=()
  for d in ${seeds[$t]}; do [ -d "$d" ] && dirs+=("$d"); done
  corpus=$(mktemp -d)
  log=$(mktemp)
  echo "== $t: $runs inputs"
  rc=0
  "$build/fuzz/$t" -runs="$runs" -max_len=65536 -rss_limit_mb="${rss_limits[$t]:-2048}" -timeout="${timeouts[$t]:-10}" \
    -print_final_stats=1 "$corpus" "${dirs[@]}" >"$log" 2>&1 || rc=$?
  tail -n 8 "$log"
  rm -rf "$corpus" "$log"
  [ "$rc" -eq 0 ] || { echo "$t failed with status $rc"; exit "$rc"; }
done
