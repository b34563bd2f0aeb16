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
exec 3< <(Xvfb -displayfd 1 -screen 0 "${TAVRIN_SCREEN:-1920x1080x24}" -nolisten tcp 2>/dev/null)
read -r -u 3 display_number
export DISPLAY=":$display_number"
echo "No display: started a virtual one ($DISPLAY, ${TAVRIN_SCREEN:-1920x1080x24})."
echo "A screenshot is saved every 5 seconds to $out/screen.png; stop with Ctrl+C."
"./Tavrin Screen Saver.scr" "${args[@]}" &
saver=$!
n=0
while kill -0 "$saver" 2>/dev/null; do
  sleep 5
  n=$((n + 1))
  if xwd -root -silent | convert xwd:- "$out/screen-$n.png" 2>/dev/null; then
    cp "$out/screen-$n.png" "$out/screen.png"
    echo "screenshot: $out/screen-$n.png"
  fi
done
wait "$saver"
