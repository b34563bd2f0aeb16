#!/usr/bin/env bash
# Steady CPU of the running screen saver (`/s`) on a 1920x1080 Xvfb: the
# Windows build under Wine (the program, wineserver, Wine's own service
# processes, the X server) next to the Linux build (the program, the X
# server), alternating in the same run. Prints figures, never pass or fail.
# About 3 minutes with the defaults, plus a Wine prefix boot.
#   bench/wine_cpu.sh [--size 1920x1080] [--runs 3] [--warmup 5] [--seconds 15]
# Linux build: $BUILD_DIR or build-bench (Release); Windows build:
# build-win/stage (scripts/build-win.sh, run here when it is missing).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build-bench}"
WIN_STAGE="${TAVRIN_WIN_BUILD_DIR:-$ROOT/build-win}/stage"
if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! cmake --build "$BUILD" --target tavrin_scr assets clock_swf -j2 >"$BUILD/wine_cpu_build.log" 2>&1; then
  cat "$BUILD/wine_cpu_build.log" >&2
  exit 1
fi
if [ ! -f "$WIN_STAGE/Tavrin Screen Saver.scr" ]; then
  "$ROOT/scripts/build-win.sh" >/dev/null
fi
command -v wine >/dev/null || { echo "wine_cpu.sh: Wine is missing (scripts/setup-wine.sh)" >&2; exit 1; }
echo "Wine against Linux CPU benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(wine --version), load average at the start $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 -B "$ROOT/bench/wine_cpu.py" --linux-stage "$BUILD/stage" --windows-stage "$WIN_STAGE" "$@"
