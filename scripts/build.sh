#!/usr/bin/env bash
# Configures and builds Кварсель into build/ (or $KVARSEL_BUILD_DIR): the programs, the tests and
# the benchmarks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVARSEL_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVARSEL_TESTS=ON -DKVARSEL_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
