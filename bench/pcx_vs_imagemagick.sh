#!/usr/bin/env bash
# Times PCX decoding and transcoding of a 6000 x 4000 photo, uncompressed and
# run-length encoded, with the murolux command line and with ImageMagick's
# convert, the peer. Decoding is `murolux info` against `convert FILE null:`;
# transcoding loads a PCX and writes it again with the same compression
# (murolux keeps the compression of the file it read).
# Usage: pcx_vs_imagemagick.sh [BUILD_DIR]   (default: build; needs hyperfine)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
murolux=$(cd "${1:-$root/build}" && pwd)/murolux
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

convert "$root/tests/data/photos/coffee.png" -resize '6000x4000!' photo.ppm
convert photo.ppm -compress none raw.pcx
convert photo.ppm rle.pcx

for kind in raw rle; do
  compress=$([ "$kind" = raw ] && echo "-compress none" || true)
  hyperfine --warmup 1 --runs 5 \
    -n "murolux decode $kind" "'$murolux' info $kind.pcx" \
    -n "convert decode $kind" "convert $kind.pcx null:"
  hyperfine --warmup 1 --runs 5 \
    -n "murolux transcode $kind" "'$murolux' copy $kind.pcx out.pcx" \
    -n "convert transcode $kind" "convert $kind.pcx $compress out.pcx"
done
