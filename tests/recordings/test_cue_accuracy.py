#!/usr/bin/env python3
"""End to end: the program's `--cues` on synthetic recitations made here, scored against their truth.

usage: test_cue_accuracy.py --program PATH --work DIR [--full] [--range-args ARGS] [--only NAME...]

Makes a short set of recordings (a few verses each, one per variant of the
table below) with tools/recordings/make_recording.py into DIR, then scores
`PATH --cues` on each with tools/recordings/cue_score.py: a recitation is
either followed (at least FLOOR of its rows within 0.5 s) or declared unsure,
so that the program falls back to the stored cues stretched to its length;
the negatives must come back low-confidence.
The synthesised pieces are kept in DIR/.pieces, so a second run only
renders and encodes. With --full the recordings are whole (about 12 to 40
minutes each; several minutes to make the first time).

A recording of a part of the sura needs the program to be told which part:
--range-args gives the arguments for that (with {first} and {last}), added
after `--cues RECORDING`.
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
TOOLS = os.path.join(ROOT, 'tools', 'recordings')

# Verses 12-19: short and long verses side by side (96 to 190 characters,
# with verses 15 and 16 of about 50), about 1-3 minutes a recording.
SHORT_VERSES = '12-19'
# The least share of rows within 0.5 s of the truth for a recitation the
# program says it follows; below it the program must say it is unsure.
FLOOR = '0.75'
SET = [
    'medium', 'fast', 'mujawwad', 'noise', 'reverb', 'mono32', 'lead-silence',
    'no-formulas', 'no-closing', 'joined',
    'neg-no-pauses', 'neg-shuffled', 'neg-music', 'neg-truncated',
]


def generate(work, names, full):
    cmd = [sys.executable, '-B', os.path.join(TOOLS, 'make_recording.py'), '--out', work,
           '--cache', os.path.join(work, '.pieces'), *names]
    if not full:
        cmd += ['--verses', SHORT_VERSES]
    subprocess.run(cmd, check=True)
    suffix = '' if full else f'-v{SHORT_VERSES}'
    return [n + suffix for n in names]


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split('\n')[1])
    p.add_argument('--program', required=True)
    p.add_argument('--work', required=True)
    p.add_argument('--full', action='store_true')
    p.add_argument('--range-args', default='--verses {first}-{last}')
    p.add_argument('--only', nargs='*', help='these variants instead of the whole set')
    args = p.parse_args(argv)
    if not os.access(args.program, os.X_OK):
        sys.exit(f'no program at {args.program}')
    os.makedirs(args.work, exist_ok=True)
    recordings = generate(args.work, args.only or SET, args.full)
    # No recitation followed badly while the program says it is sure; the
    # accuracy goals themselves are measured by bench/cue_accuracy.sh.
    score = [sys.executable, '-B', os.path.join(TOOLS, 'cue_score.py'), '--floor', FLOOR, '--program', args.program,
             '--range-args', args.range_args, args.work, *recordings]
    sys.exit(subprocess.run(score).returncode)


if __name__ == '__main__':
    main(sys.argv[1:])
