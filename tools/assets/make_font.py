#!/usr/bin/python3
"""Writes the recitation font file Scr11.inf: a TrueType font of the face
"Surat_Tavrin", derived from Amiri Bold (SIL Open Font License 1.1).

What changes against Amiri Bold:
  * every name record that names the face (family, subfamily, full name,
    unique id, PostScript name, typographic family and subfamily) now says
    Surat_Tavrin Bold; the copyright, licence, licence URL, designer and
    vendor records stay as they are, and the description records that
    this is a modified version. Debian's copyright file for Amiri and the
    font's own copyright record declare no Reserved Font Name, but the
    derivative is renamed anyway: the program asks for the face by the name
    "Surat_Tavrin", and under the OFL a modified font should not present
    itself under the name of the font it was made from;
  * the vertical metrics (see LINE_* below);
  * one mark-positioning lookup that puts the fatha above the madda of
    every alef-madda form (see lift_fatha_over_madda);
  * the digital signature table, which no longer matches, is dropped;
  * the head table's modification time is fixed, so the output is the same
    on every run.
Everything else (outlines, shaping tables, weight class 700, the bold style
bits) is Amiri Bold's. The verse labels are bold, and a face whose only
style is a real bold is matched by a bold request without any synthetic
emboldening.

usage: make_font.py SOURCE.ttf OUTPUT
"""

import sys

from fontTools.otlLib import builder as otl
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

FAMILY = 'Surat_Tavrin'
STYLE = 'Bold'

# Vertical metrics, in font units (1000 to the em).
#
# Amiri's own line box (hhea and typo 1124 / -634, win 2553 / 1637) is
# made for unvowelled or lightly vowelled text. The verses are vowelled
# throughout, and a label clips its text to its box, so the line box has to
# hold the highest and the lowest ink of the texts the program shows: the
# chapter title, the 55 script rows and the no-audio text. Shaped with
# HarfBuzz (as the test of this font does), their extremes in Amiri Bold
# 0.113 are:
#
#   highest  1364  (verse 8: a hamza seat carrying shadda and a vowel)
#   lowest   -765  (the opening formula: kasra under a lam-lam ligature)
#
# The ascender and descender take these with a margin of 20 units, which
# also covers the rounding of the metrics to whole pixels. With no extra
# line gap, one line's lowest mark can never reach the next line's highest
# one: 1385 + 785 = 2170 > 1364 + 765.
#
# Stacks that no shown text has reach further (1613 above, shadda and
# dammatan on alef with hamza; -1009 below, kasratan under a vertical
# ligature of three letters). A line box sized for those, 2.7 em, would
# leave the verse block room for only four lines at every screen size and
# cut six of the longest verses short; at 2.17 em every caption fits from
# 1366x768 up. A new text for the labels must be checked against this box:
# the font's test shapes every caption.
#
# The same numbers go into hhea, the OS/2 typographic metrics (which
# USE_TYPO_METRICS makes authoritative) and the OS/2 win metrics (which
# Windows uses for both line spacing and clipping), so every renderer lays
# out the same line box.
LINE_ASCENT = 1385
LINE_DESCENT = 785
LINE_GAP = 0

# 2024-01-01 00:00:00 UTC in seconds since 1904-01-01, the font epoch.
FIXED_TIMESTAMP = 3786825600

USE_TYPO_METRICS = 1 << 7
BOLD_BIT = 1 << 5
REGULAR_BIT = 1 << 6
ITALIC_BIT = 1 << 0

# Name IDs: 0 copyright, 1 family, 2 subfamily, 3 unique id, 4 full name,
# 5 version, 6 PostScript name, 10 description, 13/14 licence, 16/17
# typographic family/subfamily.
NAME_COPYRIGHT, NAME_VERSION, NAME_DESCRIPTION = 0, 5, 10


def rename(font):
    name = font['name']
    copyright_text = (name.getDebugName(NAME_COPYRIGHT) or '').rstrip('.')
    version = name.getDebugName(NAME_VERSION) or 'Version 1.0'
    source_full = name.getDebugName(4) or 'Amiri Bold'
    new = {
        1: FAMILY,
        2: STYLE,
        3: '%s; %s-%s' % (version.replace('Version ', ''), FAMILY, STYLE),
        4: '%s %s' % (FAMILY, STYLE),
        6: '%s-%s' % (FAMILY, STYLE),
        16: FAMILY,
        17: STYLE,
        NAME_DESCRIPTION: (
            'Modified version of %s (%s), licensed under the SIL Open Font '
            'License 1.1: renamed to %s and given a taller line box for '
            'fully vowelled text.' % (source_full, copyright_text, FAMILY)),
    }
    # Drop every record that names the face, on every platform, then write
    # the new ones where Amiri keeps all of its names: Windows, Unicode,
    # US English.
    name.names = [r for r in name.names if r.nameID not in new]
    for name_id, text in sorted(new.items()):
        name.setName(text, name_id, 3, 1, 0x409)


def set_metrics(font):
    hhea = font['hhea']
    hhea.ascent = LINE_ASCENT
    hhea.descent = -LINE_DESCENT
    hhea.lineGap = LINE_GAP
    os2 = font['OS/2']
    os2.sTypoAscender = LINE_ASCENT
    os2.sTypoDescender = -LINE_DESCENT
    os2.sTypoLineGap = LINE_GAP
    os2.usWinAscent = LINE_ASCENT
    os2.usWinDescent = LINE_DESCENT
    if os2.version < 4:
        os2.version = 4
    os2.fsSelection = (os2.fsSelection | USE_TYPO_METRICS | BOLD_BIT) & ~(REGULAR_BIT | ITALIC_BIT)
    os2.usWeightClass = 700
    font['head'].macStyle = (font['head'].macStyle | 1) & ~2  # bold, not italic


# The fatha over alef madda. The texts write a fatha on every alef madda
# (آَ), and Amiri Bold has no anchor for that mark on that base: HarfBuzz
# leaves the fatha where it stands, inside the madda stroke, where it reads
# as a deformed madda. One more lookup in the 'mark' feature attaches the
# fatha by the middle of its lowest ink to a point MADDA_GAP units above
# the middle of the madda, on each alef-madda glyph (isolated, final, and
# the alef halves of the lam-alef and other ligatures).
FATHA = 'uni064E'
ALEF_MADDA = 'uni0622'
MADDA_GAP = 70
# Contours of an alef-madda glyph that reach above this are the madda's; the
# alef's own stem stays well below it.
MADDA_FLOOR = 820


def contour_bounds(glyph_set, name):
    pen = DecomposingRecordingPen(glyph_set)
    glyph_set[name].draw(pen)
    out, current = [], []
    for op, args in pen.value:
        current.append((op, args))
        if op in ('closePath', 'endPath'):
            bounds = BoundsPen(glyph_set)
            for o, a in current:
                getattr(bounds, o)(*a)
            if bounds.bounds:
                out.append(bounds.bounds)
            current = []
    return out


def lift_fatha_over_madda(font):
    glyph_set = font.getGlyphSet()
    fatha = BoundsPen(glyph_set)
    glyph_set[FATHA].draw(fatha)
    fx0, fy0, fx1, _ = fatha.bounds
    marks = {FATHA: (0, otl.buildAnchor(round((fx0 + fx1) / 2), round(fy0)))}
    bases = {}
    for name in font.getGlyphOrder():
        if name != ALEF_MADDA and not name.startswith(ALEF_MADDA + '.'):
            continue
        madda = [b for b in contour_bounds(glyph_set, name) if b[3] > MADDA_FLOOR]
        if not madda:
            raise SystemExit('%s: no madda above %d' % (name, MADDA_FLOOR))
        x0, x1 = min(b[0] for b in madda), max(b[2] for b in madda)
        top = max(b[3] for b in madda)
        bases[name] = {0: otl.buildAnchor(round((x0 + x1) / 2), round(top + MADDA_GAP))}
    subtables = otl.buildMarkBasePos(marks, bases, font.getReverseGlyphMap())
    gpos = font['GPOS'].table
    gpos.LookupList.Lookup.append(otl.buildLookup(subtables))
    gpos.LookupList.LookupCount = len(gpos.LookupList.Lookup)
    index = gpos.LookupList.LookupCount - 1
    for record in gpos.FeatureList.FeatureRecord:
        if record.FeatureTag == 'mark':
            record.Feature.LookupListIndex.append(index)
            record.Feature.LookupCount = len(record.Feature.LookupListIndex)
    return sorted(bases)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    font = TTFont(argv[1], recalcTimestamp=False)
    if font['OS/2'].usWeightClass != 700:
        sys.stderr.write('%s is not a bold face\n' % argv[1])
        return 1
    rename(font)
    set_metrics(font)
    lift_fatha_over_madda(font)
    if 'DSIG' in font:
        del font['DSIG']
    font['head'].modified = FIXED_TIMESTAMP
    font.save(argv[2], reorderTables=True)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
