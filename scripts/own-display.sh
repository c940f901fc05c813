#!/usr/bin/env bash
# Runs a command on an X server of its own when NORVANE_OWN_DISPLAY is set,
# so the window tests can run side by side; otherwise runs it as it is, on
# the display the caller chose. Xvfb picks a free display number itself
# (-displayfd), so parallel starts never race for one.
set -euo pipefail
if [ -z "${NORVANE_OWN_DISPLAY:-}" ]; then
  exec "$@"
fi
work=$(mktemp -d)
xpid=""
cleanup() {
  if [ -n "$xpid" ]; then
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
number=""
read -r number <"$work/display" || true
if [ -z "$number" ]; then
  echo "own-display.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
