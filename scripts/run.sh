#!/usr/bin/env bash
# Sets up what building and running Кварсель needs, builds the program alone (no tests, no
# benchmarks) and starts it. Without an alias table (see README.md) it opens the bundled sample
# directory. scripts/test.sh installs the tests' tools and builds the rest into the same folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVARSEL_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" --run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVARSEL_TESTS=OFF -DKVARSEL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kvarsel
exec "$build/src/kvarsel"
