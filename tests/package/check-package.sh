#!/usr/bin/env bash
# The Debian package as an admin gets it: builds it with scripts/package.sh, checks its file list,
# its desktop entry, AppStream metainfo and lintian, installs it with apt on this machine, runs the
# installed programs (the console on the installed sample, the system-wide alias table in
# /etc/xdg/kvarsel/engine.ini, the window from the desktop entry's command under Xvfb), then removes
# it and checks that nothing of it is left.
# Needs root (apt-get). An /etc/xdg/kvarsel/engine.ini of the machine is put back afterwards; a
# kvarsel package installed before is replaced by this build and removed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
version=$(sed -n 's/^project(Kvarsel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb="$root/dist/kvarsel_${version}_$(dpkg --print-architecture).deb"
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

echo "== building the package"
rm -f "$deb"
"$root/scripts/package.sh"
[ -f "$deb" ] || { echo "FAIL: no $deb"; exit 1; }

echo "== its contents"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort >"$scratch/files"
sort "$here/expected-files.txt" | grep -v '^#' >"$scratch/expected"
if diff -u "$scratch/expected" "$scratch/files"; then pass; else fail "file list differs (- expected, + package)"; fi
expect "package version" "$(dpkg-deb -f "$deb" Version)" "$version"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins fonts-urw-base35 fonts-paratype \
  fonts-dejavu-core fonts-liberation2 qt6-translations-l10n; do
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

echo "== removing it"
apt-get -o DPkg::Lock::Timeout=300 remove -y -q kvarsel >"$scratch/apt.log" 2>&1 || cat "$scratch/apt.log"
# Nothing of it is left, not even a configuration state in dpkg's records.
status=$(dpkg-query -W -f='${db:Status-Status}' kvarsel 2>/dev/null || true)
if [ -z "$status" ] || [ "$status" = not-installed ]; then pass; else fail "dpkg still has kvarsel as $status"; fi
left=$(for f in $(cat "$scratch/expected") /usr/share/kvarsel /usr/share/doc/kvarsel; do [ ! -e "$f" ] || echo "$f"; done)
expect "left behind after removal" "$left" ""

echo "package: $passed passed, $failed failed"
[ "$failed" = 0 ]
