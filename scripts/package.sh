#!/usr/bin/env bash
# Builds the Debian package dist/kvarsel_<version>_<arch>.deb from a clean Release build of the
# three programs (no tests or benchmarks), with Debian's hardening flags, through CPack.
# Installs what the build needs first (scripts/install-deps.sh --package). The build folder is
# build-package/ (or $KVARSEL_PACKAGE_BUILD_DIR); ccache is used when the machine has it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --package
build=${KVARSEL_PACKAGE_BUILD_DIR:-$root/build-package}
rm -rf "$build"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Debian's flags (stack protector, fortify, relro, bind-now), without -g: the package is stripped.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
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
