#!/usr/bin/env bash
# Installs every Debian package the build, the program, the package and the tests need.
# Usage: scripts/install-deps.sh [--run | --package | --bench]
#   --run      only what building and running the program needs (scripts/run.sh)
#   --package  only what scripts/package.sh needs to build the Debian package
#   --bench    adds the tools the benchmark script compares against
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

build=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libxcb1-dev libx11-dev libsqlite3-dev libfontconfig-dev
)
packaging=(dpkg-dev file librsvg2-bin ccache)
runtime=(qt6-qpa-plugins libqt6svg6 fonts-urw-base35 fonts-paratype fonts-dejavu-core fonts-liberation2 qt6-translations-l10n)
checks=(
  clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils trayer openbox
  weston xwayland qt6-wayland cups cups-client printer-driver-cups-pdf hyperfine
  python3 python3-dbfread python3-dbf poppler-utils libreoffice-writer-nogui libreoffice-calc-nogui
  libreoffice-base-drivers gdal-bin
  lintian desktop-file-utils appstream man-db
)
case "${1:-}" in
  --run) packages=("${build[@]}" "${runtime[@]}") ;;
  --package) packages=("${build[@]}" "${packaging[@]}") ;;
  --bench) packages=("${build[@]}" "${packaging[@]}" "${runtime[@]}" "${checks[@]}" sqlite3) ;;
  *) packages=("${build[@]}" "${packaging[@]}" "${runtime[@]}" "${checks[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=300 update
  $SUDO apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "${missing[@]}"
fi
