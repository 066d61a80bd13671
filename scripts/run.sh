#!/usr/bin/env bash
# Sets everything up and starts Кварсель. Without an alias table (see README.md) it opens the
# bundled sample directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${KVARSEL_BUILD_DIR:-$root/build}/src/kvarsel"
