#!/usr/bin/env bash
# Runs a command on a private Xvfb display whose number the server picks itself (-displayfd), so
# that tests started together never share a display or lose it to each other, as they can with
# `xvfb-run -a`. -noreset keeps the server as it is when its last client leaves: a reset would
# refuse the program started next. With --openbox first, the openbox window manager runs on the
# display too, and the command starts once it manages the screen.
set -uo pipefail
with_openbox=0
if [ "${1:-}" = "--openbox" ]; then
  with_openbox=1
  shift
fi
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
wm=""
cleanup() {
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 200); do
  grep -q '^[0-9]' "$work/display" 2>/dev/null && break
  sleep 0.05
done
display=$(head -n 1 "$work/display")
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"
# Not a Wayland session's desktop, whatever the caller's session is.
unset WAYLAND_DISPLAY
if [ "$with_openbox" = 1 ]; then
  XDG_CONFIG_HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
fi
"$@"
