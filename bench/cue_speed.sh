#!/usr/bin/env bash
# What following a recording by its sound costs: CPU time (user + system) of
# the program's `--cues` on a 748 s and a 40-minute recording (128 kbit/s
# stereo), beside what `ffmpeg -i REC -f null -` takes to decode the same
# file, their ratio (goal: at most 1), and the extra peak memory of `--cues`
# (its peak resident set on the recording minus that on a 2-second file;
# goal: at most 20 MB for 40 minutes). Medians of RUNS runs, taken in turn.
#
#   bench/cue_speed.sh [--program PATH] [--runs N] [REC...]
#
# Without REC the two recordings are made (once) into BUILD_DIR/recordings-speed
# by tools/recordings/make_recording.py. ffmpeg is only needed here: it is
# installed from Debian when missing.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
program="$BUILD/stage/Tavrin Screen Saver.scr"
runs=3
recs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) recs+=("$1"); shift ;;
  esac
done
program="$(realpath "$program" 2>/dev/null || echo "$program")"
if [ ! -x "$program" ]; then
  echo "cue_speed: no program at $program (build it, or give --program)" >&2
  exit 1
fi
if ! command -v ffmpeg >/dev/null 2>&1; then
  source "$ROOT/scripts/common.sh"
  install_missing_packages ffmpeg
fi

work="$BUILD/recordings-speed"
mkdir -p "$work"
if [ ${#recs[@]} -eq 0 ]; then
  for v in bench-748s bench-40min; do
    [ -f "$work/$v.mp3" ] || /usr/bin/python3 -B "$ROOT/tools/recordings/make_recording.py" \
      --out "$work" --cache "$work/.pieces" "$v"
    recs+=("$work/$v.mp3")
  done
fi
tiny="$work/tiny.mp3"
if [ ! -f "$tiny" ]; then
  sox -R -V1 -n -r 44100 -c 2 -b 16 "$work/tiny.wav" synth 2 sine 440 vol 0.3
  lame --quiet -b 128 "$work/tiny.wav" "$tiny"
fi

# One measured run: prints "cpu_seconds peak_rss_kb" (the command's exit status is not judged:
# --cues exits 3 on a recording it is unsure of, which costs the same).
measure() {
  local out="$work/time.txt"
  /usr/bin/time -v -o "$out" "$@" >/dev/null 2>&1 || true
  awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident/ { m = $2 }
    END { printf "%.3f %d\n", u + s, m }' "$out"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each run with an empty cache of its own, and the whole sura named as a
# range (which goes straight to the analysis: a 748 s recording would
# otherwise be taken for the one the stored cues belong to), so that every
# run analyses.
cues() {
  local cache
  cache=$(mktemp -d)
  (cd "$(dirname "$program")" && XDG_CACHE_HOME="$cache" measure "$program" --cues "$1" --verses 1-52)
  rm -rf "$cache"
}

echo "Cue analysis speed, $(date -u +%Y-%m-%d), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg), $runs runs each"
echo
base_rss=$(for _ in $(seq "$runs"); do cues "$tiny"; done | awk '{ print $2 }' | median)
echo "| recording | length s | --cues CPU s | ffmpeg decode CPU s | ratio | --cues peak RSS MB | extra over a 2 s file MB |"
echo "|---|---|---|---|---|---|---|"
for rec in "${recs[@]}"; do
  cpu_cues=() rss_cues=() cpu_ff=()
  for _ in $(seq "$runs"); do
    read -r c m < <(cues "$rec"); cpu_cues+=("$c"); rss_cues+=("$m")
    read -r c _ < <(measure ffmpeg -nostdin -v quiet -i "$rec" -f null -); cpu_ff+=("$c")
  done
  c=$(printf '%s\n' "${cpu_cues[@]}" | median)
  f=$(printf '%s\n' "${cpu_ff[@]}" | median)
  m=$(printf '%s\n' "${rss_cues[@]}" | median)
  len=$(soxi -D "$rec" 2>/dev/null || echo '?')
  awk -v n="$(basename "$rec")" -v len="$len" -v c="$c" -v f="$f" -v m="$m" -v b="$base_rss" 'BEGIN {
    printf "| %s | %.0f | %.2f | %.2f | %.2f | %.1f | %.1f |\n", n, len, c, f, (f > 0 ? c / f : 0), m / 1024, (m - b) / 1024 }'
done
echo
echo "Goals: --cues CPU at most the ffmpeg decode (ratio <= 1); extra memory <= 20 MB for 40 minutes."
