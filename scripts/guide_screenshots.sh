#!/usr/bin/env bash
# Takes the user guide's screenshots of the real editor, drawn off screen, into
# doc/guide/images. Usage: guide_screenshots.sh [BUILD_DIR] (default: build,
# configured with the tests, as scripts/test.sh makes it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target guide_screenshots -j2
QT_QPA_PLATFORM=offscreen "$build/tests/guide_screenshots" "$root/tests/data/photos/coffee.png" "$root/doc/guide/images"
