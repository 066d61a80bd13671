#!/usr/bin/env bash
# Runs a command on a private Xvfb display whose number the server picks itself (-displayfd), so
# that tests started together never share a display or lose it to each other, as they can with
# `xvfb-run -a`. -noreset keeps the server as it is when its last client leaves: a reset would
# refuse the program started next.
set -uo pipefail
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do
  grep -q '^[0-9]' "$work/display" 2>/dev/null && break
  sleep 0.05
done
display=$(head -n 1 "$work/display")
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
