#!/usr/bin/python3
"""Compares the recitation script with the reference cue table: cue times and row lengths.

The cues must be the reference ones, character for character. The lengths are
only reported: the verse texts come from a published spelling whose
conventions differ slightly from the one the reference lengths were counted
in, so a row may differ by a character or two (the reasons are in
tools/quran/README.md). Prints one line per row and the number that match.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from script_source import read_rows  # noqa: E402

# The reference cue table: (cue, length in characters) of each row.
REFERENCE_ROWS = [
    ('0.5529864', 39), ('1.6152903', 39), ('2.6788685', 147), ('17.1751837', 112), ('25.8653855', 156),
    ('38.9899842', 163), ('54.2415987', 186), ('71.6775035', 246), ('99.6162676', 111), ('110.243762', 108),
    ('118.9940091', 335), ('152.6794241', 301), ('181.1852268', 247), ('203.4958844', 167), ('218.6859547', 170),
    ('242.6241815', 96), ('250.5617574', 52), ('254.4331157', 59), ('263.9980341', 138), ('277.5625783', 190),
    ('293.8719978', 126), ('304.5594921', 42), ('308.3728957', 288), ('339.8152495', 399), ('382.3159116', 171),
    ('396.0656826', 132), ('411.3772064', 122), ('422.1293357', 110), ('433.5018663', 172), ('447.5643152', 108),
    ('456.2536531', 49), ('460.1280567', 114), ('472.628118', 181), ('488.0658209', 229), ('508.3163243', 96),
    ('518.4417347', 133), ('531.3832903', 119), ('540.1960817', 132), ('553.7555828', 246), ('579.8232359', 133),
    ('589.9458277', 117), ('600.8194558', 89), ('608.6943515', 85), ('617.3839638', 130), ('629.9457506', 100),
    ('637.8213266', 233), ('664.5094264', 139), ('676.1372268', 112), ('685.6977347', 95), ('696.5127279', 106),
    ('705.9481928', 69), ('717.7643878', 66), ('726.1366508', 83), ('734.5734944', 128), ('747.7734944', 23),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    rows = read_rows(parser.parse_args().root)
    if len(rows) != len(REFERENCE_ROWS):
        print('FAIL the script has %d rows, the reference table %d' % (len(rows), len(REFERENCE_ROWS)))
        return 1
    bad_cues = 0
    matching = 0
    print('row  expected  ours  difference')
    for i, ((cue, text), (want_cue, want_len)) in enumerate(zip(rows, REFERENCE_ROWS)):
        diff = len(text) - want_len
        matching += diff == 0
        note = '' if diff == 0 else '  <-- differs'
        print('%3d  %8d  %4d  %+10d%s' % (i, want_len, len(text), diff, note))
        if cue != want_cue:
            bad_cues += 1
            print('FAIL row %d: cue %s, the reference table has %s' % (i, cue, want_cue))
    print('%d of %d row lengths match the reference cue table' % (matching, len(REFERENCE_ROWS)))
    return 1 if bad_cues else 0


if __name__ == '__main__':
    sys.exit(main())
