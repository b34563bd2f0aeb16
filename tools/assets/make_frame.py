#!/usr/bin/python3
"""Writes the eight pictures of the window's thin green frame as six 24-bit
bitmaps: four 5x5 corners, the 39x5 horizontal edge and the 5x14 vertical
edge. The band is K D L D K from its outer side inwards (black, dark olive,
light green), and the corners join two bands so that the light line turns
the corner without a gap.

usage: make_frame.py OUTPUT_DIR
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bmpfile  # noqa: E402

COLOURS = {
    'K': (0, 0, 0),
    'D': (96, 128, 49),
    'L': (189, 215, 151),
}

# Rows top to bottom, pixels left to right.
CORNERS = {
    'frame_corner_tl.bmp': ['KKKKK', 'KDDDD', 'KDLLL', 'KDLDD', 'KDLDK'],
    'frame_corner_tr.bmp': ['KKKKK', 'DDDDK', 'LLLDK', 'DDLDK', 'KDLDK'],
    'frame_corner_bl.bmp': ['KDLDK', 'KDLDD', 'KDLLL', 'KDDDD', 'KKKKK'],
    'frame_corner_br.bmp': ['KDLDK', 'DDLDK', 'LLLDK', 'DDDDK', 'KKKKK'],
}
BAND = 'KDLDK'
EDGE_H = ('frame_edge_h.bmp', [c * 39 for c in BAND])
EDGE_V = ('frame_edge_v.bmp', [BAND] * 14)


def picture(rows):
    pixels = [[COLOURS[c] for c in row] for row in rows]
    return bmpfile.bmp24_bytes(len(rows[0]), len(rows), bmpfile.rows_from_rgb(pixels))


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for name, rows in list(CORNERS.items()) + [EDGE_H, EDGE_V]:
        bmpfile.write_file(os.path.join(out, name), picture(rows))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
