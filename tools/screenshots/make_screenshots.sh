#!/usr/bin/env bash
# Makes the README's pictures from the real program under Xvfb: the full
# screen at 1920x1080 showing a verse, the settings dialog, the preview
# inside a small host window, and the hosted start in the same window.
# Writes small palette PNGs to docs/screenshots/.
#
# usage: tools/screenshots/make_screenshots.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
stage=$build/stage
out=$top/docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  # Programs before their X server.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

start_x() {  # start_x WxH: a private Xvfb; sets DISPLAY
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp > /dev/null 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$work/display")"
  : > "$work/display"
}

run_program() {  # run_program args...: from its folder (its font is looked up there), traced
  : > "$work/trace"
  (cd "$stage" && TAVRIN_TRACE="$work/trace" exec "./Tavrin Screen Saver.scr" "$@") &
  pids+=($!)
}

wait_for_trace() {  # wait_for_trace pattern seconds
  for _ in $(seq $(( $2 * 10 ))); do grep -q -- "$1" "$work/trace" 2>/dev/null && return 0; sleep 0.1; done
  echo "timed out waiting for \"$1\" in the trace" >&2
  return 1
}

save() {  # save window name scale: a palette PNG of the window
  xwd -silent -nobdrs -id "$1" > "$work/shot.xwd"
  convert "$work/shot.xwd" -resize "$3" -dither None -colors 128 "PNG8:$out/$2.png"
  echo "$out/$2.png: $(identify -format '%wx%h' "$out/$2.png"), $(stat -c %s "$out/$2.png") bytes"
}

# Full screen with the first verse on show (it follows the audio's first
# seconds), then its first repaint settled.
start_x 1920x1080
run_program /s
wait_for_trace 'caption Label6 .*\[1\]' 30
sleep 1
save "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" full-screen 50%
kill "${pids[-1]}" 2>/dev/null || true
sleep 0.5
kill "${pids[-2]}" 2>/dev/null || true

# The settings dialog, on a screen of its own.
start_x 800x600
run_program /c
wait_for_trace 'caption' 30
sleep 1
dialog=$(xdotool search --sync --onlyvisible --pid "${pids[-1]}" | head -1)
save "$dialog" settings 100%
kill "${pids[-1]}" 2>/dev/null || true
sleep 0.5
kill "${pids[-2]}" 2>/dev/null || true

# The preview inside a small host window.
start_x 800x600
xlogo -geometry 400x300+0+0 -name preview-host > /dev/null 2>&1 &
pids+=($!)
host=$(xdotool search --sync --name '^preview-host$' | head -1)
run_program /p "$host"
wait_for_trace 'caption Label6' 30
sleep 2
save "$host" preview 100%
kill "${pids[-1]}" 2>/dev/null || true

# The same host given to the hosted start, as XScreenSaver's settings
# preview does: the full-screen show as a miniature of a whole screen.
run_program -window-id "$host"
wait_for_trace 'caption Label6 .*\[1\]' 30
sleep 1
save "$host" hosted-preview 100%
