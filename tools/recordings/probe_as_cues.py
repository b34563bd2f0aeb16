#!/usr/bin/env python3
"""Stands in for `PROGRAM --cues RECORDING` with the analysis library's developer probe.

usage: TAVRIN_ANALYSIS_PROBE=PATH probe_as_cues.py --cues RECORDING [...]

Runs `PATH RECORDING RECORDING's.units` (the units file the generator
wrote beside the recording) and prints what `--cues` prints: one LRC line per
script row (row 0 the first formula found, row 1 the basmala or row 0's time,
rows 2..53 the verses, row 54 the closing formula or the end of the speech),
the confidence on stderr, and exit status 3 when it is low. Lets the scorer
and the benchmark be used on the analysis before the program has `--cues`.
"""
import os
import subprocess
import sys

LOW_CONFIDENCE = 0.5


def stamp(seconds):
    return f'[{int(seconds // 60):02d}:{seconds % 60:05.2f}]'


def rows_from_probe(text):
    """(row times, confidence) from the probe's report."""
    units, confidence, speech_end = [], 0.0, 0.0
    for line in text.splitlines():
        fields = line.split()
        if len(fields) >= 6 and fields[0].isdigit():
            units.append((fields[3] == '1', float(fields[4])))
        elif line.startswith('recording '):
            speech_end = float(line.split('speech ')[1].split('..')[1].split()[0])
            confidence = float(line.rsplit('confidence ', 1)[1])
    present = [t for p, t in units if p]
    if len(units) < 4 or not present:
        return [], confidence
    istiadha, basmala, closing = units[0], units[1], units[-1]
    first = istiadha[1] if istiadha[0] else basmala[1] if basmala[0] else units[2][1]
    rows = [first, basmala[1] if basmala[0] else first]
    rows += [t for _, t in units[2:-1]]
    rows.append(closing[1] if closing[0] else speech_end)
    return rows, confidence


def main(argv):
    if len(argv) < 2 or argv[0] != '--cues':
        sys.exit('usage: probe_as_cues.py --cues RECORDING')
    probe = os.environ.get('TAVRIN_ANALYSIS_PROBE')
    if not probe:
        sys.exit('probe_as_cues: set TAVRIN_ANALYSIS_PROBE to the analysis_probe program')
    recording = os.path.abspath(argv[1])
    done = subprocess.run([probe, recording, os.path.splitext(recording)[0] + '.units'],
                          capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        sys.exit(1)
    rows, confidence = rows_from_probe(done.stdout)
    print('[re:analysis_probe]')
    for i, t in enumerate(rows):
        print(f'{stamp(t)}row {i}')
    print(f'confidence {confidence:.2f}', file=sys.stderr)
    sys.exit(3 if confidence < LOW_CONFIDENCE else 0)


if __name__ == '__main__':
    main(sys.argv[1:])
