#!/usr/bin/env bash
# Sets up what is missing (Debian packages, build, assets) and starts the
# screen saver full screen. Arguments are passed to it (/s by default; /c
# shows the settings dialog).
#
# Without a display it starts a virtual one and saves a screenshot of it
# every few seconds to out/screen.png (and out/screen-<n>.png), so that what
# it shows can be looked at.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup-deps.sh"
"$top/scripts/build.sh"
stage=${TAVRIN_BUILD_DIR:-$top/build}/stage
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(/s)

# The recitation font is looked for in the current directory.
cd "$stage"
if [ -n "${DISPLAY:-}" ]; then
  exec "./Tavrin Screen Saver.scr" "${args[@]}"
fi

out="$top/out"
mkdir -p "$out"
# Xvfb writes its display number into a pipe once it is ready (it picks a
# free one); whatever ends this script stops it.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${TAVRIN_SCREEN:-1920x1080x24}" -nolisten tcp 3>"$fifo" 2>"$out/xvfb.log" &
xvfb=$!
saver=
stop() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -f "$fifo"
}
trap stop EXIT
trap 'exit 130' INT TERM
display_number=
read -r -t 30 display_number <"$fifo" || true
if [ -z "$display_number" ]; then
  echo "run.sh: the virtual display (Xvfb) did not start; its messages are in $out/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display_number"
echo "No display: started a virtual one ($DISPLAY, ${TAVRIN_SCREEN:-1920x1080x24})."
echo "A screenshot is saved every 5 seconds to $out/screen.png; stop with Ctrl+C."
"./Tavrin Screen Saver.scr" "${args[@]}" &
saver=$!
n=0
while kill -0 "$saver" 2>/dev/null; do
  sleep 5
  kill -0 "$saver" 2>/dev/null || break
  n=$((n + 1))
  if xwd -root -silent | convert xwd:- "$out/screen-$n.png" 2>/dev/null; then
    cp "$out/screen-$n.png" "$out/screen.png"
    echo "screenshot: $out/screen-$n.png"
  fi
done
status=0
wait "$saver" || status=$?
saver=
exit "$status"
