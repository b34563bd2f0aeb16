#!/usr/bin/env bash
# How closely the program's cue times follow synthetic recitations of the
# whole sura: for each recording of DIR, `--cues` is run and rows 2..54
# (verse 1 to the closing formula) are compared with the generator's truth.
# Prints a table: share of rows within 0.5 s, median and largest error,
# the confidence the program reports, its exit status, its CPU time and the
# verdict against the goals (>= 95 % within 0.5 s, median <= 0.15 s, no row
# over 2 s off; the negatives must come back low-confidence, exit 3).
#
#   bench/cue_accuracy.sh [--program PATH] [--regenerate] [DIR]
#
# PATH: the program (default: BUILD_DIR/stage/Tavrin Screen Saver.scr, BUILD_DIR
# defaulting to build). DIR: the recordings (default BUILD_DIR/recordings-full);
# when it holds none, or with --regenerate, the whole table of
# tools/recordings/variants.py is made into it first (about 15-20 minutes on
# two cores; the synthesised pieces are kept in DIR/.pieces for the next time).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
program="$BUILD/stage/Tavrin Screen Saver.scr"
regenerate=
dir=
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program="$2"; shift 2 ;;
    --regenerate) regenerate=1; shift ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) dir="$1"; shift ;;
  esac
done
dir="${dir:-$BUILD/recordings-full}"
if [ ! -x "$program" ]; then
  echo "cue_accuracy: no program at $program (build it, or give --program)" >&2
  exit 1
fi
mkdir -p "$dir"
if [ -n "$regenerate" ] || ! ls "$dir"/*.info >/dev/null 2>&1; then
  echo "Making the recordings into $dir ..."
  /usr/bin/python3 -B "$ROOT/tools/recordings/make_recording.py" --all --out "$dir" --cache "$dir/.pieces"
fi
echo
echo "Cue accuracy of $program on $(date -u +%Y-%m-%d) ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
echo
/usr/bin/python3 -B "$ROOT/tools/recordings/cue_score.py" --program "$program" "$dir"
