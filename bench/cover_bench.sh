#!/usr/bin/env bash
# Benchmark of the screen saver's cover window on Xvfb: start to first
# complete frame, caption change to new text on screen, and steady CPU share
# of the program and its X server next to XScreenSaver's phosphor. Prints
# figures (a markdown table), never pass or fail. Takes about 5 minutes.
#   bench/cover_bench.sh [--sizes 1920x1080,3840x2160] [--runs 5] [--caption-runs 2]
#                        [--cpu-runs 2] [--warmup 5] [--seconds 15] [--outputs none,null]
#                        [--rss-full | --rss-only] [--rss-seconds 760] [--rss-every 10]
#   bench/cover_bench.sh --cue-start REC [--sizes 1920x1080] [--runs 5]
#       only the first frame with the stored recording, with REC as s14.mp3 and
#       its analysis cached, and with REC and nothing cached, in turn.
# Build dir: $BUILD_DIR or build-bench. Needs Xvfb, xscreensaver-data-extra,
# gst-launch-1.0 and, for the null sink, pulseaudio (scripts/setup-deps.sh).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build-bench}"
if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! cmake --build "$BUILD" --target tavrin_scr assets clock_swf cover_probe -j2 >"$BUILD/cover_bench_build.log" 2>&1; then
  cat "$BUILD/cover_bench_build.log" >&2
  exit 1
fi
if [ ! -x /usr/libexec/xscreensaver/phosphor ]; then
  echo "cover_bench.sh: phosphor is missing (xscreensaver-data-extra, scripts/setup-deps.sh)" >&2
  exit 1
fi
if ! command -v pulseaudio >/dev/null 2>&1; then
  echo "cover_bench.sh: pulseaudio is missing (scripts/setup-deps.sh); use --outputs none" >&2
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "Cover window benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, build $(basename "$BUILD") ($(grep -m1 CMAKE_BUILD_TYPE "$BUILD/CMakeCache.txt" | cut -d= -f2)), load average at the start $(cut -d' ' -f1-3 /proc/loadavg)"
echo
/usr/bin/python3 -B "$ROOT/bench/cover_bench.py" --build "$BUILD" --root "$ROOT" --tmp "$tmp" "$@"
