#!/usr/bin/env bash
# Sets up, builds in release mode and opens the editor on the sample photo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build" -DMUROLUX_BENCH=OFF -DBUILD_TESTING=OFF
exec "$root/build/murolux" "$root/tests/data/photos/coffee.png"
