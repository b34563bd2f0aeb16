#!/usr/bin/env python3
"""Runs the program's `--cues` on generated recordings and scores its cue times against the truth.

usage: cue_score.py --program PATH [--strict] [--range-args ARGS] DIR [NAME...]

For every NAME.mp3 in DIR (with its NAME.info): runs `PATH --cues NAME.mp3`,
reads the LRC it prints (one `[mm:ss.xx]text` line per script row, in order)
and its exit status, and prints one table row (a recording of verses A-B
only: the LRC holds rows 0, 1, A+1..B+1 and 54, or all 55). A recording is good when
rows 2..54 (verse 1 to the closing formula) have at least 95 % within 0.5 s
of the truth, a median error of at most 0.15 s and no error over 2 s, and
the program did not call it low-confidence (exit 0). A negative recording
is good when the program calls it low-confidence (exit 3).
With --strict the exit status is 1 when any recording is not good.
"""
import argparse
import os
import re
import resource
import statistics
import subprocess
import tempfile
import sys

LRC_LINE = re.compile(r'^\[(\d+):(\d+(?:\.\d+)?)\](.*)$')
CONFIDENCE = re.compile(r'confidence\D{0,20}?(\d+(?:\.\d+)?)', re.IGNORECASE)
LOW_CONFIDENCE_EXIT = 3
FIRST_SCORED_ROW = 2
ROW_COUNT = 55
WITHIN = 0.5
GOAL_SHARE = 0.95
GOAL_MEDIAN = 0.15
GOAL_MAX = 2.0
TIMEOUT = 120


def parse_lrc(text):
    """The times of the timed lines, in order (tags such as [length:] and [re:] are skipped)."""
    times = []
    for line in text.splitlines():
        m = LRC_LINE.match(line.strip())
        if m:
            times.append(int(m.group(1)) * 60 + float(m.group(2)))
    return times


def read_keyed(path):
    """`key value` or `key: value` lines as a dict of strings."""
    out = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            key, _, value = line.strip().partition(' ')
            if key:
                out[key.rstrip(':')] = value.strip()
    return out


def read_truth(path):
    return {int(r): float(t) for r, t in read_keyed(path).items()}


def rows_of(cues, verses):
    """{row: seconds} of an LRC's timed lines. Whole sura: line i is row i. A verse range A-B printed
    as its own rows only: rows 0 and 1, the rows of verses A..B (A+1..B+1), row 54."""
    first, last = (int(v) for v in verses.split('-'))
    if len(cues) == ROW_COUNT or (first, last) == (1, 52):
        return dict(enumerate(cues))
    return dict(zip([0, 1, *range(first + 1, last + 2), ROW_COUNT - 1], cues))


def scored(info_path):
    """False for a recording made for the speed benchmark only (cut before its recitation ends)."""
    return read_keyed(info_path).get('scored', 'true') == 'true'


def errors(truth, cues):
    """Absolute error of each scored row the truth holds; a row the LRC lacks counts as infinite."""
    rows = sorted(r for r in truth if r >= FIRST_SCORED_ROW)
    return [abs(cues[r] - truth[r]) if r in cues else float('inf') for r in rows]


def judge(negative, exit_code, errs):
    """(good, reason) for one recording."""
    if negative:
        return (exit_code == LOW_CONFIDENCE_EXIT,
                'flagged' if exit_code == LOW_CONFIDENCE_EXIT else f'not flagged (exit {exit_code})')
    if exit_code != 0:
        return False, f'exit {exit_code}'
    if not errs:
        return False, 'no cues'
    within = sum(e <= WITHIN for e in errs) / len(errs)
    misses = []
    if within < GOAL_SHARE:
        misses.append(f'{within:.0%} within {WITHIN} s')
    if statistics.median(errs) > GOAL_MEDIAN:
        misses.append('median')
    if max(errs) > GOAL_MAX:
        misses.append(f'max > {GOAL_MAX:g} s')
    return not misses, ', '.join(misses) or 'meets goals'


def above_floor(negative, exit_code, errs, floor):
    """True when a recording shows no fault: a negative flagged; a recitation either
    followed (exit 0) with at least `floor` of its rows within WITHIN s of the truth, or
    declared unsure (exit 3), so that the program falls back to the stretched stored cues."""
    if negative or exit_code == LOW_CONFIDENCE_EXIT:
        return exit_code == LOW_CONFIDENCE_EXIT
    return exit_code == 0 and bool(errs) and sum(e <= WITHIN for e in errs) / len(errs) >= floor


def run_cues(program, mp3, extra_args):
    # The program runs from its own folder, as it does installed (it looks for its files there).
    program, mp3 = os.path.abspath(program), os.path.abspath(mp3)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    try:
        # No display: --cues needs none, and a program that does not know --cues fails at once
        # instead of showing itself full screen until the timeout.
        env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
        # An empty cache of its own: every run analyses, and the user's cache is left alone.
        with tempfile.TemporaryDirectory(prefix='tavrin-cue-cache-') as cache:
            env['XDG_CACHE_HOME'] = cache
            done = subprocess.run([program, '--cues', mp3, *extra_args], capture_output=True, timeout=TIMEOUT,
                                  cwd=os.path.dirname(program), env=env)
        code, out, err = done.returncode, done.stdout.decode('utf-8', 'replace'), done.stderr.decode('utf-8', 'replace')
    except subprocess.TimeoutExpired:
        code, out, err = 'timeout', '', ''
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return code, out, err, cpu


def score_one(program, directory, name, range_args, floor=0.0):
    base = os.path.join(directory, name)
    info = read_keyed(base + '.info')
    negative = info.get('negative') == 'true'
    extra = []
    if range_args and info.get('verses') != '1-52':
        first, last = info['verses'].split('-')
        extra = range_args.format(first=first, last=last).split()
    code, out, err, cpu = run_cues(program, base + '.mp3', extra)
    truth = read_truth(base + '.truth') if os.path.exists(base + '.truth') else {}
    errs = errors(truth, rows_of(parse_lrc(out), info.get('verses', '1-52'))) if truth and not negative else []
    good, reason = judge(negative, code, errs)
    m = CONFIDENCE.search(err)
    return {
        'above_floor': above_floor(negative, code, errs, floor),
        'name': name, 'kind': 'negative' if negative else 'recitation', 'exit': code, 'cpu': cpu,
        'confidence': m.group(1) if m else '-', 'good': good, 'reason': reason,
        'within': f'{sum(e <= WITHIN for e in errs) / len(errs):.0%}' if errs else '-',
        'median': f'{statistics.median(errs):.3f}' if errs else '-',
        'max': f'{max(errs):.3f}' if errs else '-',
        'stderr': err.strip().splitlines()[-3:] if not good else [],
    }


COLUMNS = [('recording', 'name'), ('kind', 'kind'), ('within 0.5 s', 'within'), ('median s', 'median'),
           ('max s', 'max'), ('confidence', 'confidence'), ('exit', 'exit'), ('cpu s', 'cpu'),
           ('verdict', 'verdict')]


def print_table(results):
    print('| ' + ' | '.join(title for title, _ in COLUMNS) + ' |')
    print('|' + '|'.join('---' for _ in COLUMNS) + '|')
    for r in results:
        r = dict(r, cpu=f'{r["cpu"]:.2f}', verdict=('good' if r['good'] else 'BAD') + f': {r["reason"]}')
        print('| ' + ' | '.join(str(r[key]) for _, key in COLUMNS) + ' |')
    for r in results:
        for line in r['stderr']:
            print(f'  {r["name"]} stderr: {line}')
    good = sum(r['good'] for r in results)
    print(f'\n{good} of {len(results)} recordings meet the goals')


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split('\n')[1])
    p.add_argument('--program', required=True)
    p.add_argument('--strict', action='store_true', help='exit 1 unless every recording is good')
    p.add_argument('--floor', type=float,
                   help='exit 1 unless every recording is followed with at least this share of rows within '
                        '0.5 s or declared unsure, and every negative is flagged')
    p.add_argument('--range-args', default='',
                   help='arguments added for a recording of a verse range, e.g. "--verses {first}-{last}"')
    p.add_argument('directory')
    p.add_argument('names', nargs='*', help='recordings to score (default: every NAME.info in the folder)')
    args = p.parse_args(argv)
    names = args.names or sorted(f[:-5] for f in os.listdir(args.directory)
                                 if f.endswith('.info') and scored(os.path.join(args.directory, f)))
    if not names:
        sys.exit(f'cue_score: no recordings in {args.directory}')
    results = []
    for name in names:
        results.append(score_one(args.program, args.directory, name, args.range_args, args.floor or 0.0))
    print_table(results)
    if args.strict and not all(r['good'] for r in results):
        sys.exit(1)
    if args.floor is not None:
        below = [r['name'] for r in results if not r['above_floor']]
        print(f'below the floor of {args.floor:.0%} within {WITHIN} s (or unsure): {", ".join(below) or "none"}')
        if below:
            sys.exit(1)


if __name__ == '__main__':
    main(sys.argv[1:])
