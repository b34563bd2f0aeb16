#!/usr/bin/python3
"""Writes the pointer shown over the settings dialog's web link: a 32x32
pointing hand, 16 colours, with its hot spot on the tip of the index
finger at (12, 1).

The hand is drawn pixel by pixel below: X black outline, W white, G light
green shading on the shadow side, O dark olive cuff, '.' transparent.

usage: make_cursor.py OUTPUT.cur
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bmpfile  # noqa: E402

HOT_X, HOT_Y = 12, 1

HAND = [
    '................................',  # 0
    '...........XXX..................',  # 1  the finger tip; hot spot at x 12
    '..........XWWWX.................',
    '..........XWWGX.................',
    '..........XWWGX.................',
    '..........XWWGX.................',
    '..........XWWGX.................',
    '..........XWWGX.................',
    '..........XWWGXXX...............',  # 8
    '..........XWWGXWWXXX............',
    '..........XWWGXWGXWWXX..........',
    '..........XWWGXWGXWGXWXX........',
    '.......XX.XWWGXWGXWGXWGX........',  # 12
    '......XWWXXWWGXWGXWGXWGX........',
    '......XWWGXWWWWWWWWWWWGX........',
    '.......XWGXWWWWWWWWWWWGX........',
    '.......XWWGWWWWWWWWWWWGX........',  # 16
    '........XWWWWWWWWWWWWWGX........',
    '........XWWWWWWWWWWWWWGX........',
    '.........XWWWWWWWWWWWGX.........',
    '.........XWWWWWWWWWWWGX.........',  # 20
    '..........XWWWWWWWWWGX..........',
    '..........XWWWWWWWWWGX..........',
    '..........XXXXXXXXXXXX..........',
    '..........XOOOOOOOOOOX..........',  # 24
    '..........XOOOOOOOOOOX..........',
    '..........XXXXXXXXXXXX..........',
    '................................',
    '................................',  # 28
    '................................',
    '................................',
    '................................',
]

PALETTE = [
    (0, 0, 0), (255, 255, 255), (189, 215, 151), (96, 128, 49),
]
INDEX = {'X': 0, 'W': 1, 'G': 2, 'O': 3, '.': None}


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    assert len(HAND) == 32 and all(len(r) == 32 for r in HAND)
    assert HAND[HOT_Y][HOT_X] == 'X', 'the hot spot must be on the finger tip'
    rows = [[INDEX[c] for c in r] for r in HAND]
    bmpfile.write_file(argv[1], bmpfile.cur_bytes(rows, PALETTE, HOT_X, HOT_Y))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
