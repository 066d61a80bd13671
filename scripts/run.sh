#!/usr/bin/env bash
# Sets everything up and starts Кварсель. Without an alias table of your own
# (~/.config/kvarsel/engine.ini or $KVARSEL_ENGINE_CONFIG) it opens the bundled sample directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${KVARSEL_BUILD_DIR:-$root/build}/src/kvarsel"
