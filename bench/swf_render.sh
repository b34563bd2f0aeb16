#!/usr/bin/env bash
# Times the SWF player on the shipped clock, each figure the median of N
# runs: advance_frame, and at 540x540 and 1080x1080 pixels a full render
# (nothing kept from the last one) and the once-a-second repaint after the
# hands stepped (the player redraws only from the lowest changed object up).
#   bench/swf_render.sh [RUNS]   (default 31; build dir from $BUILD_DIR or build-swf)
set -euo pipefail
RUNS="${1:-31}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build-swf}"
if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
fi
cmake --build "$BUILD" --target swf_bench clock_swf -j2 >/dev/null
"$BUILD/swf/swf_bench" "$BUILD/stage/Clock.swf" "$RUNS"
