#!/usr/bin/python3
"""Writes a copy of a font file with another vertical line box: the same
ascent and descent in hhea, in the OS/2 typographic metrics and in the
OS/2 win metrics, no line gap. Everything else stays as it is.

usage: tight_font.py SOURCE OUTPUT ASCENT DESCENT   (font units, both positive)
"""

import sys

from fontTools.ttLib import TTFont


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    ascent, descent = int(argv[3]), int(argv[4])
    if ascent <= 0 or descent <= 0:
        sys.stderr.write('ascent and descent must be positive\n')
        return 2
    font = TTFont(argv[1], recalcTimestamp=False)
    hhea = font['hhea']
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, 0
    os2 = font['OS/2']
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
    os2.usWinAscent, os2.usWinDescent = ascent, descent
    font.save(argv[2])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
