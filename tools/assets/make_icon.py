#!/usr/bin/python3
"""Writes the window icon: one .ico file with a 32x32 and a 16x16 image,
16 colours each, transparent outside the emblem.

The emblem is an eight-pointed star of two overlapping squares in the
window's greens with a light crescent in its dark heart. Both sizes are
drawn from the same shapes, sampled 4x4 per pixel, then every pixel takes
the nearest colour of the 16-colour palette; a pixel less than half
covered is left transparent.

usage: make_icon.py OUTPUT.ico
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bmpfile  # noqa: E402

PALETTE = [
    (0, 0, 0), (2, 15, 0), (16, 33, 31), (56, 92, 35),
    (96, 128, 49), (130, 165, 90), (189, 215, 151), (225, 238, 205),
    (255, 255, 255), (128, 0, 0), (255, 255, 0), (36, 60, 22),
    (76, 110, 42), (160, 190, 120), (20, 40, 10), (110, 110, 110),
]

OUTLINE = (0, 0, 0)
STAR = (96, 128, 49)
STAR_LIGHT = (189, 215, 151)
HEART = (2, 15, 0)
CRESCENT = (225, 238, 205)


def in_star(x, y, r):
    """Inside the union of an upright square and a diamond, both with
    circumradius r, centred on the origin."""
    h = r / math.sqrt(2)
    return (abs(x) <= h and abs(y) <= h) or abs(x) + abs(y) <= r


def colour_at(x, y, size):
    """Colour (or None, outside) at a point in units where the icon spans
    -1..1, for an icon of `size` pixels (the outline keeps about one pixel
    at both sizes)."""
    px = 2.0 / size  # one pixel in these units
    r = 1.0 - px * 0.25
    if not in_star(x, y, r):
        return None
    if not in_star(x, y, r - 1.1 * px):
        return OUTLINE
    d = math.hypot(x, y)
    small = size < 32
    heart = 0.47 if small else 0.50
    ring = 0.0 if small else 1.0 * px
    if d > heart + ring:
        # The points: light along the outline, olive inside.
        return STAR_LIGHT if not small and not in_star(x, y, r - 2.6 * px) else STAR
    if d > heart:
        return OUTLINE
    # A crescent opening to the upper left.
    outer = 0.40 if small else 0.36
    if d < outer and math.hypot(x + 0.17, y + 0.14) > (0.30 if small else 0.30):
        return CRESCENT
    return HEART


def nearest(c):
    return min(range(len(PALETTE)),
               key=lambda i: sum((PALETTE[i][k] - c[k]) ** 2 for k in range(3)))


def render(size, ss=4):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(ss):
                for sx in range(ss):
                    x = ((px + (sx + 0.5) / ss) / size) * 2 - 1
                    y = ((py + (sy + 0.5) / ss) / size) * 2 - 1
                    c = colour_at(x, y, size)
                    if c is not None:
                        hits += 1
                        for k in range(3):
                            acc[k] += c[k]
            if hits * 2 < ss * ss:
                row.append(None)
            else:
                row.append(nearest([a / hits for a in acc]))
        rows.append(row)
    return rows


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    images = [(render(32), PALETTE), (render(16), PALETTE)]
    bmpfile.write_file(argv[1], bmpfile.ico_bytes(images))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
