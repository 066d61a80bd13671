#!/usr/bin/env bash
# The Debian package as an admin gets it: builds it with scripts/package.sh twice, in two folders,
# and compares the two (the build is reproducible); checks its file list,
# its desktop entry, AppStream metainfo and lintian, installs it with apt on this machine, runs the
# installed programs (the console on the installed sample, the system-wide alias table in
# /etc/xdg/kvarsel/engine.ini, the window from the desktop entry's command under Xvfb), installs a
# later build over it (as of a later commit: its own, higher version), then removes it and checks
# that nothing of it is left.
# Needs root (apt-get). An /etc/xdg/kvarsel/engine.ini of the machine is put back afterwards; a
# kvarsel package installed before is replaced by this build and removed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
project_version=$(sed -n 's/^project(Kvarsel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
scratch=$(mktemp -d)
chmod 755 "$scratch" # the installed programs run as nobody below
system_table=/etc/xdg/kvarsel/engine.ini
export DEBIAN_FRONTEND=noninteractive
passed=0 failed=0

pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAIL: $*"
}
# expect WHAT ACTUAL EXPECTED
expect() {
  if [ "$2" = "$3" ]; then pass; else fail "$1: got '$2', expected '$3'"; fi
}
installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' kvarsel 2>/dev/null)" = installed ]; }

# Whatever happens, the machine's own alias table comes back and the package goes.
table_replaced=no table_saved=no
etc_kvarsel_existed=yes
[ -d "${system_table%/*}" ] || etc_kvarsel_existed=no
cleanup() {
  if [ "$table_saved" = yes ]; then
    mv -f "$scratch/saved-engine.ini" "$system_table"
  elif [ "$table_replaced" = yes ]; then
    rm -f "$system_table"
  fi
  [ "$etc_kvarsel_existed" = yes ] || rmdir "${system_table%/*}" 2>/dev/null || true
  if installed; then apt-get -o DPkg::Lock::Timeout=300 remove -y -q kvarsel >/dev/null; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# build NAME EPOCH: a package build in a folder of its own, dated EPOCH; copied to $scratch/NAME.deb.
build() {
  local out
  out=$(SOURCE_DATE_EPOCH=$2 KVARSEL_PACKAGE_BUILD_DIR="$root/build-package-$1" "$root/scripts/package.sh" | tail -n 1)
  rm -rf "$root/build-package-$1"
  [ -f "$out" ] || { echo "FAIL: the $1 build made no package"; exit 1; }
  mv "$out" "$scratch/$1.deb"
}
# The date of the commit, as package.sh takes it; a tree with changes of its own is dated now.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}

echo "== building the package twice"
build first "$epoch"
build second "$epoch"
deb=$scratch/first.deb
if cmp -s "$deb" "$scratch/second.deb"; then
  pass
else
  fail "two builds of one source differ:"
  diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$scratch/second.deb") | head -n 20
  mkdir "$scratch/a" "$scratch/b"
  dpkg-deb -R "$deb" "$scratch/a"
  dpkg-deb -R "$scratch/second.deb" "$scratch/b"
  diff -rq "$scratch/a" "$scratch/b" | head -n 20
  rm -rf "$scratch/a" "$scratch/b"
fi
version=$(dpkg-deb -f "$deb" Version)
if [[ "$version" =~ ^${project_version//./\.}\+git[0-9]{8}\.[0-9]{6}\.[0-9a-f]{7}$ ]]; then
  pass
else
  fail "package version '$version' is not $project_version+git<date>.<time>.<commit>"
fi

echo "== its contents"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort >"$scratch/files"
sort "$here/expected-files.txt" | grep -v '^#' >"$scratch/expected"
if diff -u "$scratch/expected" "$scratch/files"; then pass; else fail "file list differs (- expected, + package)"; fi
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6printsupport6 libsqlite3-0 qt6-qpa-plugins libqt6svg6 fonts-urw-base35 \
  fonts-paratype fonts-dejavu-core fonts-liberation2 qt6-translations-l10n; do
  if [[ ", $depends," == *", $dep"[\ ,]* ]]; then pass; else fail "Depends lacks $dep: $depends"; fi
done
for tool in g++ cmake qt6-base-dev libgtest-dev xvfb libreoffice; do
  if [[ ", $depends," == *", $tool"[\ ,]* ]]; then fail "Depends has the build or test tool $tool"; else pass; fi
done

echo "== desktop entry, metainfo, lintian"
mkdir "$scratch/unpacked"
dpkg-deb -x "$deb" "$scratch/unpacked"
if desktop-file-validate "$scratch/unpacked/usr/share/applications/kvarsel.desktop"; then pass; else fail desktop-file-validate; fi
if appstreamcli validate --no-net "$scratch"/unpacked/usr/share/metainfo/*.metainfo.xml; then pass; else fail appstreamcli; fi
if lintian --fail-on error "$deb"; then pass; else fail "lintian reports errors"; fi

echo "== installing with apt"
apt-get -o DPkg::Lock::Timeout=300 install -y -q "$deb" >"$scratch/apt.log" 2>&1 || cat "$scratch/apt.log"
if installed; then pass; else fail "apt-get install"; exit 1; fi
dpkg -L kvarsel | sort >"$scratch/listed"
missing=$(comm -23 "$scratch/expected" "$scratch/listed")
expect "files dpkg does not list as installed" "$missing" ""
for f in $(cat "$scratch/expected"); do [ -e "$f" ] || fail "$f is not installed"; done

echo "== the installed programs"
sample_count() { "$1" "$2" "select count(*) from tel where fm like ?" "text:ИВАН%"; }
expect "kvarsel-sql on the installed sample" "$(sample_count /usr/bin/kvarsel-sql /usr/share/kvarsel/sample/)" \
  "$(sample_count /usr/bin/kvarsel-sql "$root/sample/")"
if "$here/command-line.sh" "$version" /usr/bin/kvarsel /usr/bin/kvarsel-sql /usr/bin/kvarsel-gen; then pass; else fail "command line"; fi
expect "kvarsel --version" "$(kvarsel --version)" "Кварсель $version"

# As a user without an alias table: the bundled sample, and a note naming where it looked.
run_as_user() {
  env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_CONFIG_DIRS="$scratch/none" "$@"
}
out=$(run_as_user kvarsel-sql STANDARD1 "select count(*) > 0 from tel" 2>"$scratch/err")
expect "STANDARD1 without an alias table" "$out" $'count(*) > 0\n1'
if grep -q "$scratch/home/.config/kvarsel/engine.ini, $scratch/none/kvarsel/engine.ini.*bundled sample directory /usr/share/kvarsel/sample" "$scratch/err"; then
  pass
else
  fail "the note on the bundled sample: $(cat "$scratch/err")"
fi

echo "== a system-wide alias table in $system_table"
table_replaced=yes
if [ -e "$system_table" ]; then
  mv "$system_table" "$scratch/saved-engine.ini"
  table_saved=yes
fi
mkdir -p "${system_table%/*}"
kvarsel-gen --out "$scratch/directory" --subscribers 7 --streets 3 --regions 2 2>/dev/null
chmod -R a+rX "$scratch/directory"
printf '[STANDARD1]\npath=%s\n' "$scratch/directory" >"$system_table"
# Every user of the machine reads it: root with its own environment, and nobody.
out=$(env -i PATH=/usr/bin:/bin HOME="$scratch/home" kvarsel-sql STANDARD1 "select count(*) from tel")
expect "the system-wide table" "$out" $'count(*)\n7'
out=$(env -i PATH=/usr/bin:/bin HOME="$scratch" setpriv --reuid=nobody --regid=nogroup --clear-groups \
  kvarsel-sql STANDARD1 "select count(*) from tel")
expect "the system-wide table for another user" "$out" $'count(*)\n7'

# The desktop entry's command opens the main window, whose class is the entry's StartupWMClass.
desktop=/usr/share/applications/kvarsel.desktop
command=$(sed -n 's/^Exec=//p' "$desktop")
class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
  [ -f "/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon"
done
[ -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"
window=$(env -i PATH=/usr/bin:/bin HOME="$scratch/home" xvfb-run -a sh -c \
  "$command & timeout 120 xdotool search --sync --class '$class'; kill \$!" 2>/dev/null | head -n 1)
if [ -n "$window" ]; then pass; else fail "no window of class $class from '$command'"; fi

echo "== a later build installed over it"
build later $((epoch + 60))
later=$(dpkg-deb -f "$scratch/later.deb" Version)
if dpkg --compare-versions "$later" gt "$version"; then pass; else fail "the later build's $later is not after $version"; fi
apt-get -o DPkg::Lock::Timeout=300 install -y -q "$scratch/later.deb" >"$scratch/apt.log" 2>&1 || cat "$scratch/apt.log"
expect "the version installed" "$(dpkg-query -W -f='${Version}' kvarsel)" "$later"
expect "kvarsel --version after the upgrade" "$(kvarsel --version)" "Кварсель $later"
expect "kvarsel-sql --version after the upgrade" "$(kvarsel-sql --version)" "kvarsel-sql $later"
expect "kvarsel-gen --version after the upgrade" "$(kvarsel-gen --version)" "kvarsel-gen $later"

echo "== removing it"
apt-get -o DPkg::Lock::Timeout=300 remove -y -q kvarsel >"$scratch/apt.log" 2>&1 || cat "$scratch/apt.log"
# Nothing of it is left, not even a configuration state in dpkg's records.
status=$(dpkg-query -W -f='${db:Status-Status}' kvarsel 2>/dev/null || true)
if [ -z "$status" ] || [ "$status" = not-installed ]; then pass; else fail "dpkg still has kvarsel as $status"; fi
left=$(for f in $(cat "$scratch/expected") /usr/share/kvarsel /usr/share/doc/kvarsel; do [ ! -e "$f" ] || echo "$f"; done)
expect "left behind after removal" "$left" ""

echo "package: $passed passed, $failed failed"
[ "$failed" = 0 ]
