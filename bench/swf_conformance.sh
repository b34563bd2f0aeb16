#!/usr/bin/env bash
# Measures the SWF player against a folder of image tests: every folder
# under DIR with test.swf, test.toml and NAME.expected.png is played for the
# toml's frame count (or to an image's trigger frame), drawn by swf_snapshot
# at the reference image's size over the movie's background colour, and
# compared by the toml's tolerance and outlier count (RMSE within 1.2 % where
# it gives none). One line per image, then a summary line; exit 1 unless all
# pass. --out OUTDIR keeps our pictures as OUTDIR/<test>/NAME.ours.png.
#   bench/swf_conformance.sh DIR [--out OUTDIR]   (build dir from $BUILD_DIR or build)
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 DIR [--out OUTDIR]" >&2
  exit 2
fi
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
fi
cmake --build "$BUILD" --target swf_snapshot -j2 >/dev/null
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
DIR="$1"
shift
python3 "$ROOT/bench/swf_conformance.py" "$DIR" --snapshot "$BUILD/swf/swf_snapshot" --tmp "$TMP" "$@"
