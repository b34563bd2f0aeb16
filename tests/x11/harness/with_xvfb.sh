#!/usr/bin/env bash
# Runs a command inside a fresh Xvfb server of its own and exits with the
# command's status. Xvfb picks a free display number itself (-displayfd), so
# any number of these can run side by side.
#   XVFB_SCREEN  screen geometry, default 1280x1024x24
set -u
if [ $# -eq 0 ]; then
  echo "usage: with_xvfb.sh command [args...]" >&2
  exit 2
fi
screen=${XVFB_SCREEN:-1280x1024x24}
numfile=$(mktemp)
errfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$numfile" 2>"$errfile" &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -f "$numfile" "$errfile"
}
trap cleanup EXIT
# The number is written once the server accepts connections.
for _ in $(seq 1 200); do
  [ -s "$numfile" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with_xvfb.sh: Xvfb did not start:" >&2
    cat "$errfile" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$numfile" ]; then
  echo "with_xvfb.sh: Xvfb did not report a display" >&2
  exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$numfile")"
"$@"
