#!/usr/bin/python3
"""Checks every verse row of the recitation script word by word against its source.

Each verse must have as many words as the source verse, and each word must be
the source word after the written conversion rules and nothing else. The
source is the committed extract; when the quran-json package is installed in
tools/quran/node_modules, the extract is first compared with it.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from script_source import read_extract, read_package, read_rows  # noqa: E402
from spelling_rules import spell  # noqa: E402

ALLOWED = set(chr(c) for c in range(0x0621, 0x0653)) - {'\u0640'}


def codes(word):
    return ' '.join('%04X' % ord(c) for c in word)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    root = parser.parse_args().root

    failures = []
    verses = read_extract(root)
    package = read_package(root)
    if package is None:
        print('SKIP comparison with the npm package: tools/quran/node_modules is absent '
              '(run tools/quran/regenerate.sh to install it); using the committed extract only')
    elif package != verses:
        failures.append('the committed extract differs from the quran-json package')
    if len(verses) != 52:
        failures.append('the source has %d verses, not 52' % len(verses))

    rows = read_rows(root)
    if len(rows) != 55:
        failures.append('the script has %d rows, not 55' % len(rows))
    words = 0
    for n, source in enumerate(verses, start=1):
        if n + 1 >= len(rows):
            break
        text = rows[n + 1][1]
        suffix = ' [%d] ' % n
        if not text.endswith(suffix):
            failures.append('verse %d: row does not end with %r' % (n, suffix))
            continue
        got = text[:-len(suffix)].split(' ')
        want = source.split(' ')
        if len(got) != len(want):
            failures.append('verse %d: %d words, the source has %d' % (n, len(got), len(want)))
            continue
        for i, (src, out) in enumerate(zip(want, got), start=1):
            words += 1
            expected = spell(src)
            if out != expected or not set(out) <= ALLOWED:
                failures.append('verse %d word %d: source %s\n  expected %s [%s]\n  stored   %s [%s]'
                                % (n, i, src, expected, codes(expected), out, codes(out)))
    for f in failures:
        print('FAIL', f)
    print('%d words of %d verses checked, %d problems' % (words, len(verses), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
