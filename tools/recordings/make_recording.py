#!/usr/bin/env python3
"""Makes synthetic recitation recordings of the sura with their true cue times.

usage: make_recording.py [--out DIR] [--cache DIR] [--verses A-B] [--jobs N] VARIANT... | --all | --list

For each variant writes, into --out:
  NAME.mp3    the recording
  NAME.truth  one line per script row the recording covers: `row seconds`, the
              time the row's unit begins (row 0 the first formula, row 1 the
              basmala, rows 2..53 verses 1..52, row 54 the closing formula or,
              when it is left out, the end of the last verse's speech)
  NAME.units  one line per unit of the script, `letters optional01`: the
              isti'adha, the basmala, the verses, the closing formula
  NAME.unit_starts  one line per unit of NAME.units: `index seconds`, or
              `index -` for a unit the recording leaves out
  NAME.info   `key: value` lines (description, negative, length, tempo)
NAME is the variant's name, with `-vA-B` added for a verse range.
"""
import argparse
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import plan as planning  # noqa: E402
import render  # noqa: E402
import script_text  # noqa: E402
import variants  # noqa: E402
from synth import Synthesizer  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))


def truth_rows(units, rendered, first_verse, last_verse):
    """{row: seconds} for the rows this recording covers."""
    onset = {(u.kind, u.number): rendered.onsets[i] for i, u in enumerate(units)}
    end = {(u.kind, u.number): rendered.ends[i] for i, u in enumerate(units)}
    first = onset.get(('istiadha', 0), onset.get(('basmala', 0), onset[('verse', first_verse)]))
    rows = {0: first, 1: onset.get(('basmala', 0), first)}
    for v in range(first_verse, last_verse + 1):
        rows[v + 1] = onset[('verse', v)]
    rows[script_text.CLOSING_ROW] = onset.get(('closing', 0), end[('verse', last_verse)])
    return rows


def write_lines(path, lines):
    with open(path + '.tmp', 'w', encoding='utf-8') as f:
        f.write(''.join(line + '\n' for line in lines))
    os.replace(path + '.tmp', path)


def make(name, variant, args, synth):
    fields = variants.resolve(variant)
    share = (args.last - args.first + 1) / script_text.VERSE_COUNT
    if share < 1:
        # A part of the sura: as many long pauses as its share, and music no longer than such a part.
        fields['long_pauses'] = max(1, round(fields['long_pauses'] * share)) if fields['long_pauses'] else 0
        if fields['source'] == 'music':
            fields['length'] = min(fields['length'], 150.0)
    all_units = script_text.script_units(args.root, args.first, args.last)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix='tavrin-rec-') as work:
        raw = os.path.join(work, 'speech.raw')
        if fields['source'] == 'music':
            units, steps = [], planning.music_plan(fields)
        else:
            units = planning.included(fields, all_units)
            steps = planning.make_plan(fields, units)
        rendered = render.render_raw(synth, fields, steps, raw, workers=args.jobs)
        mp3 = os.path.join(args.out, name + '.mp3')
        if not args.truth_only:
            render.encode(fields, raw, rendered, mp3 + '.part', work)
            os.replace(mp3 + '.part', mp3)
    base = os.path.join(args.out, name)
    write_lines(base + '.units', [f'{u.letters} {int(u.optional)} {u.vowels} {u.vowel_marks}' for u in all_units])
    letters = sum(u.letters for u in units)
    info = {
        'description': variants.describe(variant),
        'variant': variant,
        'negative': str(fields['negative']).lower(),
        'verses': f'{args.first}-{args.last}',
        'seconds': f'{fields["length"] or rendered.seconds:.3f}',
        'speech_seconds': f'{rendered.speech_seconds:.3f}',
        'seconds_per_letter': f'{rendered.speech_seconds / letters:.4f}' if letters else '-',
        'cut_at_half_its_bytes': str(fields['truncate']).lower(),
        'formulas': ' '.join(k for k in ('istiadha', 'basmala', 'closing') if fields[k] and units) or '-',
        'generated_in_seconds': f'{time.monotonic() - started:.1f}',
    }
    # A file cut to a length before its recitation ends (for the speed benchmark) has no truth to score.
    cut_short = bool(units) and fields['length'] is not None and fields['length'] < rendered.seconds
    info['scored'] = str(not cut_short).lower()
    if units and not cut_short:
        rows = truth_rows(units, rendered, args.first, args.last)
        write_lines(base + '.truth', [f'{r} {rows[r]:.4f}' for r in sorted(rows)])
        starts = {u: rendered.onsets[i] for i, u in enumerate(units)}
        write_lines(base + '.unit_starts',
                    [f'{i} {starts[u]:.4f}' if u in starts else f'{i} -' for i, u in enumerate(all_units)])
    else:
        for old in (base + '.truth', base + '.unit_starts'):
            if os.path.exists(old):
                os.remove(old)
    if args.truth_only and os.path.exists(base + '.info'):
        # The MP3 was made before: keep the time it took.
        with open(base + '.info', encoding='utf-8') as f:
            made = [line.split(': ', 1)[1].strip() for line in f if line.startswith('generated_in_seconds: ')]
        info['generated_in_seconds'] = made[0] if made else '-'
    write_lines(base + '.info', [f'{k}: {v}' for k, v in info.items()])
    print(f'{name}: {info["seconds"]} s, {info["seconds_per_letter"]} s/letter, '
          f'made in {info["generated_in_seconds"]} s', flush=True)


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split('\n')[1])
    p.add_argument('variants', nargs='*')
    p.add_argument('--all', action='store_true', help='every variant of the table')
    p.add_argument('--list', action='store_true', help='print the table and stop')
    p.add_argument('--out', default='.')
    p.add_argument('--cache', help='where synthesised pieces are kept (default OUT/.pieces)')
    p.add_argument('--verses', default=f'1-{script_text.VERSE_COUNT}', help='A-B: recite only these verses')
    p.add_argument('--jobs', type=int, default=2, help='pieces synthesised at once')
    p.add_argument('--root', default=ROOT, help='the source tree (for the script rows)')
    p.add_argument('--truth-only', action='store_true',
                   help='write the text files only (the MP3 of the same variant and seed is unchanged)')
    args = p.parse_args(argv)
    args.first, args.last = (int(x) for x in args.verses.split('-'))
    if args.list:
        for name in list(variants.TABLE) + list(variants.BENCH):
            print(f'{name:16} {variants.describe(name)}')
        sys.exit(0)
    if args.all:
        args.variants = list(variants.TABLE)
    if not args.variants:
        p.error('name a variant, or --all, or --list')
    for v in args.variants:
        variants.resolve(v)
    return args


def main(argv):
    args = parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    synth = Synthesizer(args.cache or os.path.join(args.out, '.pieces'))
    full = (args.first, args.last) == (1, script_text.VERSE_COUNT)
    for variant in args.variants:
        make(variant if full else f'{variant}-v{args.first}-{args.last}', variant, args, synth)


if __name__ == '__main__':
    main(sys.argv[1:])
