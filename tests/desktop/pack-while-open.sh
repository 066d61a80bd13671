#!/usr/bin/env bash
# The operator's repro of a table packed in place under an open result: search «*», pack tel.DBF
# in place (a shorter file written over the same one, as dBASE tools pack), then Ctrl+End in the
# grid. The program shows an error box and keeps running. Run under with-xvfb.sh --openbox.
# Usage: pack-while-open.sh KVARSEL KVARSEL-GEN
set -euo pipefail
app=$1
gen=$2
work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "pack-while-open: $*" >&2; exit 1; }

"$gen" --out "$work/dir" --subscribers 20000 --seed 3 2>/dev/null
"$gen" --out "$work/packed" --subscribers 5000 --seed 4 2>/dev/null
printf '[STANDARD1]\npath=%s\n' "$work/dir" >"$work/engine.ini"

KVARSEL_ENGINE_CONFIG="$work/engine.ini" QT_QPA_PLATFORM=xcb "$app" >/dev/null 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --name '^Ведара$' | head -n 1) || fail "the main window did not appear"
xdotool windowactivate --sync "$window"
sleep 0.5
xdotool key Tab
xdotool type --delay 40 '*'
xdotool key Return
sleep 1.5 # the grid shows the first rows

cat "$work/packed/tel.DBF" >"$work/dir/tel.DBF" # in place: the same file, shorter
xdotool key ctrl+End

timeout 30 xdotool search --sync --name '^Кварсель$' >/dev/null || fail "no error box after the pack"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
xdotool key Return
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the error box"
echo "pack-while-open: error box shown, program running"
