#!/usr/bin/env bash
# --help and --version of the three programs: exit 0, the text on standard output, nothing on
# standard error, and no display needed (none is given, so a window would fail); kvarsel answers in
# Russian, and every --version names the one version number. They run from a folder holding
# decoys of the libraries they load: a program must never look for its libraries in the folder it
# is started from.
# Usage: command-line.sh VERSION KVARSEL KVARSEL_SQL KVARSEL_GEN
set -euo pipefail
version=$1 kvarsel=$2 sql=$3 gen=$4
# A build's version holds "+" and ".", which the patterns below take literally.
version=$(printf '%s' "$version" | sed 's/[.+]/\\&/g')
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0 failed=0
mkdir "$scratch/cwd"
for library in libQt6Core.so.6 libQt6Widgets.so.6 libsqlite3.so.0 libstdc++.so.6 libc.so.6; do
  echo 'not a library' >"$scratch/cwd/$library"
done

# check PROGRAM OPTION PATTERN: runs it without a display and matches its output against PATTERN.
check() {
  local rc=0
  (cd "$scratch/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" "$2") \
    >"$scratch/out" 2>"$scratch/err" </dev/null || rc=$?
  if [ "$rc" = 0 ] && [ ! -s "$scratch/err" ] && grep -qE -- "$3" "$scratch/out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $1 $2 (exit $rc), expected /$3/ on standard output"
    sed 's/^/  out: /' "$scratch/out"
    sed 's/^/  err: /' "$scratch/err"
  fi
}

check "$kvarsel" --help '^Использование: kvarsel'
check "$kvarsel" -h 'Параметры:'
check "$kvarsel" --version "^Кварсель $version\$"
check "$sql" --help '^Usage: kvarsel-sql'
check "$sql" --version "^kvarsel-sql $version\$"
check "$gen" --help 'Usage: .*kvarsel-gen'
check "$gen" --version "^kvarsel-gen $version\$"

# An option with more after it is refused, not taken for an alias.
rc=0
(cd "$scratch/cwd" && "$sql" --version extra) >"$scratch/out" 2>"$scratch/err" </dev/null || rc=$?
if [ "$rc" = 1 ] && [ ! -s "$scratch/out" ] && grep -q -- '--version takes no other arguments' "$scratch/err"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL: $sql --version extra (exit $rc): $(cat "$scratch/out" "$scratch/err")"
fi

echo "command line: $passed passed, $failed failed"
[ "$failed" = 0 ]
