#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Usage: scripts/install-deps.sh [--bench]   (--bench adds the tools the benchmark script compares against)
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6 libxcb1-dev
  libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-urw-base35 fonts-dejavu-core fonts-liberation2
  xvfb xauth xdotool x11-utils trayer
  python3 python3-dbfread poppler-utils libreoffice-writer-nogui gdal-bin
)
if [ "${1:-}" = "--bench" ]; then packages+=(sqlite3 time); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=300 update
  $SUDO apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "${missing[@]}"
fi
