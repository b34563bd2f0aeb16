#!/bin/sh
# Writes the placeholder recitation s14.mp3: 748.2 seconds of very quiet
# pink noise with a short soft tone (660 Hz, 0.25 s, faded in and out) at
# every cue of the recitation script, so that the verse display can be
# watched and heard to follow the audio without the real recording.
#
# The cue times are every C string literal of the form 1-3 digits, ".",
# 6-7 digits in the recitation script's source, in order; while that file
# is missing (or does not hold the 55 cues it should), the copy in
# cues_fallback.txt beside this script is used.
#
# usage: make_audio.sh OUTPUT.mp3 [SCRIPT_ROWS.cpp]
# Needs sox and lame. Mono, 22050 Hz, 32 kbit/s constant bit rate.
set -eu

out=${1:?usage: make_audio.sh OUTPUT.mp3 [SCRIPT_ROWS.cpp]}
script=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
rate=22050
length=748.2
cue_count=55

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-audio.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

cues="$work/cues.txt"
if [ -n "$script" ] && [ -f "$script" ]; then
  grep -oE '"[0-9]{1,3}\.[0-9]{6,7}"' "$script" | tr -d '"' > "$cues" || true
  if [ "$(wc -l < "$cues")" -ne "$cue_count" ]; then
    echo "make_audio.sh: $script holds $(wc -l < "$cues") cue times, not $cue_count; using the fallback list" >&2
    cp "$here/cues_fallback.txt" "$cues"
  fi
else
  cp "$here/cues_fallback.txt" "$cues"
fi

# The cues must rise and end before the audio does.
awk -v len="$length" 'NR > 1 && $1 + 0 <= prev { bad = 1 } { prev = $1 + 0 }
  END { if (bad || prev >= len) { print "make_audio.sh: cue times out of order" > "/dev/stderr"; exit 1 } }' "$cues"

# One tone, then the tone track: for each cue the silence up to it and the
# tone, counted in samples so that rounding never accumulates.
sox -R -r "$rate" -c 1 -n -b 16 "$work/tone.wav" synth 0.25 sine 660 fade h 0.03 0.25 0.08 vol -16dB
tone_samples=$(soxi -s "$work/tone.wav")
set --
at=0
i=0
for start in $(awk -v r="$rate" '{ printf "%d\n", $1 * r + 0.5 }' "$cues"); do
  gap=$((start - at))
  if [ "$gap" -lt 0 ]; then
    echo "make_audio.sh: cues closer than one tone apart" >&2
    exit 1
  fi
  if [ "$gap" -gt 0 ]; then
    sox -R -r "$rate" -c 1 -n -b 16 "$work/gap$i.wav" trim 0 "${gap}s"
    set -- "$@" "$work/gap$i.wav"
  fi
  set -- "$@" "$work/tone.wav"
  at=$((start + tone_samples))
  i=$((i + 1))
done
total=$(awk -v r="$rate" -v len="$length" 'BEGIN { printf "%d\n", len * r + 0.5 }')
sox -R -r "$rate" -c 1 -n -b 16 "$work/tail.wav" trim 0 "$((total - at))s"
sox -R "$@" "$work/tail.wav" "$work/tones.wav"

# A bed of pink noise far below the tones, mixed under them.
sox -R -r "$rate" -c 1 -n -b 16 "$work/bed.wav" synth "${total}s" pinknoise vol -52dB
sox -R -m -v 1 "$work/tones.wav" -v 1 "$work/bed.wav" "$work/mix.wav" trim 0 "${total}s"

encode() {
  lame --quiet -m m -b 32 --cbr --resample 22.05 --noreplaygain "$1" "$work/out.mp3"
}
# An MP3 decoder that ignores the encoder's gapless information plays the
# encoder delay and the padding of the last frame as well, about 0.15 s in
# all. Trim that much from the quiet end of the input so that the file
# plays for 748.2 s (to within part of a frame) in every player.
encode "$work/mix.wav"
excess=$(( $(soxi -s "$work/out.mp3") - total ))
if [ "$excess" -gt 0 ]; then
  sox -R "$work/mix.wav" "$work/trimmed.wav" trim 0 "$((total - excess))s"
  encode "$work/trimmed.wav"
fi
mv "$work/out.mp3" "$out"
