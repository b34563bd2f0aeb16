#!/usr/bin/env bash
# Prints the verse fit tables (markdown) for the staged recitation font and
# for a temporary variant of it whose line box is tight to the ink of the
# captions the program really shows.
#   tools/fit/run_fit.sh [--detail WxH]...   (build dir: $BUILD_DIR or build-bench)
# The default detail tables are 1920x1080 and 3840x2160.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build-bench}"
PY=/usr/bin/python3
# Margin above and below the ink, in font units, before rounding the line
# box up to a multiple of ROUND_TO.
MARGIN="${FIT_MARGIN:-25}"
ROUND_TO="${FIT_ROUND:-50}"

detail=("$@")
[ ${#detail[@]} -eq 0 ] && detail=(--detail 1920x1080 --detail 3840x2160)

if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" --target verse_fit assets -j2 >/dev/null
FIT="$BUILD/tools/fit/verse_fit"
FONT="$BUILD/stage/Scr11.inf"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
read -r highest lowest < <("$FIT" --ink "$FONT")
up() { echo $(( ($1 + MARGIN + ROUND_TO - 1) / ROUND_TO * ROUND_TO )); }
ascent=$(up "$highest")
descent=$(up "$lowest")
"$PY" -B "$ROOT/tools/fit/tight_font.py" "$FONT" "$tmp/Scr11.inf" "$ascent" "$descent"

XVFB="$ROOT/tests/x11/harness/with_xvfb.sh"
"$XVFB" "$FIT" --label "Scr11.inf as built" "${detail[@]}" "$FONT"
echo "Variant: ink reach +$highest / -$lowest, plus at least $MARGIN units, rounded up to $ROUND_TO."
echo
"$XVFB" "$FIT" --label "variant: ascent $ascent, descent $descent" "${detail[@]}" "$tmp/Scr11.inf"
