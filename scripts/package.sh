#!/usr/bin/env bash
# Builds the Debian package dist/kvarsel_<version>_<arch>.deb from a clean Release build of the
# three programs (no tests or benchmarks), with Debian's hardening flags, through CPack.
# Installs what the build needs first (scripts/install-deps.sh --package). The build folder is
# build-package/ (or $KVARSEL_PACKAGE_BUILD_DIR); compiles go through ccache, which the package
# check's repeated builds of one tree lean on.
# The build is reproducible: two builds of one commit give the same bytes, whatever their folders.
# Every time in it is SOURCE_DATE_EPOCH, by default the commit's time, which also dates the
# version (see CMakeLists.txt); a working tree with changes not committed is dated now instead,
# so that its package still replaces the last one installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --package
build=${KVARSEL_PACKAGE_BUILD_DIR:-$root/build-package}
rm -rf "$build"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    SOURCE_DATE_EPOCH=$(date +%s)
  else
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
  fi
fi
# Qt's resource compiler stores each file's time unless told this one.
export SOURCE_DATE_EPOCH QT_RCC_SOURCE_DATE_OVERRIDE=$SOURCE_DATE_EPOCH

launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Debian's flags (stack protector, fortify, relro, bind-now), without -g: the package is stripped.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
# Neither the source's nor the build folder's path goes into the programs.
prefix_maps="-ffile-prefix-map=$root=. -ffile-prefix-map=$build=."
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS) $prefix_maps"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) $prefix_maps"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKVARSEL_TESTS=OFF -DKVARSEL_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)

mkdir -p "$root/dist"
deb=$(cd "$build/package" && ls kvarsel_*.deb)
cp "$build/package/$deb" "$root/dist/$deb"
echo "$root/dist/$deb"
