#!/usr/bin/env bash
# Prints what blur and bevel filters cost the SWF player: a 540x540 clock
# box drawn without filters and with a blur, a bevel, both, and the largest
# blur the format allows; per filter the median processor and wall time of
# a full render beyond the one without filters.
#   bench/swf_filters.sh [RUNS]   (default 21; build dir from $BUILD_DIR or build)
set -euo pipefail
RUNS="${1:-21}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
fi
cmake --build "$BUILD" --target swf_filter_bench -j2 >/dev/null
"$BUILD/swf/swf_filter_bench" "$RUNS"
