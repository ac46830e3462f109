#!/usr/bin/env bash
# Sets up, builds and runs every test: once in release mode, a short fuzzing
# pass over the file readers, then every test again under AddressSanitizer
# and UndefinedBehaviorSanitizer. Both GCC builds treat warnings as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen

"$root/scripts/setup.sh" "$root/build" -DMUROLUX_BENCH=ON -DBUILD_TESTING=ON -DMUROLUX_WERROR=ON
(cd "$root/build" && ctest --output-on-failure --no-tests=error -j"$(nproc)")

"$root/fuzz/run_short.sh" "$root/build-fuzz"

"$root/scripts/setup.sh" "$root/build-asan" -DMUROLUX_SANITIZE=ON -DMUROLUX_BENCH=OFF -DBUILD_TESTING=ON -DMUROLUX_WERROR=ON
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure --no-tests=error -j"$(nproc)")
