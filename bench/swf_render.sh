#!/usr/bin/env bash
# Times the SWF player on the shipped clock: render of one frame at
# 540x540 and 1080x1080 pixels and advance_frame, each the median of N runs.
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
