"""Where the cover window's pieces should land on a screen, worked out
independently of the program from the layout rules, at 15 twips a pixel.

A control's pixel edges are its left (top) and its left + width (top +
height) in twips, divided by 15 and rounded half away from zero."""

import math

TWIPS = 15.0

K = (0, 0, 0)
D = (96, 128, 49)
L = (189, 215, 151)
# Across the frame band, from the outer side inwards.
BAND = (K, D, L, D, K)

# The four corner pictures, rows top to bottom, pixels left to right.
_CORNER_ROWS = {
    "top_left": ("KKKKK", "KDDDD", "KDLLL", "KDLDD", "KDLDK"),
    "top_right": ("KKKKK", "DDDDK", "LLLDK", "DDLDK", "KDLDK"),
    "bottom_left": ("KDLDK", "KDLDD", "KDLLL", "KDDDD", "KKKKK"),
    "bottom_right": ("KDLDK", "DDLDK", "LLLDK", "DDDDK", "KKKKK"),
}
_COLOURS = {"K": K, "D": D, "L": L}
CORNERS = {name: [[_COLOURS[c] for c in row] for row in rows] for name, rows in _CORNER_ROWS.items()}

DARK_RED = (128, 0, 0)
YELLOW = (255, 255, 0)


def is_yellowish(rgb):
    """The verse outline's yellow, or a pixel of it smoothed into its
    neighbours."""
    r, g, b = rgb
    return r > 150 and g > 150 and b < 80 and abs(r - g) < 60


FORM_GREEN = (2, 15, 0)
BAND_TEAL = (16, 33, 31)
BAND_TEXT = (56, 92, 35)
TICKER_TEAL = (0, 64, 64)


def px(twips):
    value = twips / TWIPS
    return int(math.floor(abs(value) + 0.5)) * (1 if value >= 0 else -1)


def rect(left, top, width, height):
    """Pixel box (x0, y0, x1, y1), ends excluded, of a twips rectangle."""
    return (px(left), px(top), px(left + width), px(top + height))


def union(*boxes):
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))


class CoverLayout:
    """The full-screen layout for a screen of width x height pixels."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        W, H = width * TWIPS, height * TWIPS
        m = (H - 4995) / 8
        side = H / 2
        self.clock = rect(m, m, side, side)
        left, top = m + side, m - 300
        w, h = max(0.0, W - left - 300), H - top - 900
        self.label2 = rect(left, top, w, h)
        outlines = [rect(left + 15, top, w, h), rect(left - 15, top, w, h),
                    rect(left, top + 15, w, h), rect(left, top - 15, w, h)]
        self.verse_block = union(self.label2, *outlines)


class PreviewLayout:
    """The design-time places that the preview shows, relative to the host."""

    background = rect(0, 0, 3255, 2295)
    clock = rect(120, 120, 795, 795)


class TickerReading:
    """The credit line as a screenshot shows it: the band's top row, the
    leftmost column of the line's text and the text's colour (the most
    common colour of its pixels: the inside of the strokes)."""

    def __init__(self, band_top, left, colour):
        self.band_top, self.left, self.colour = band_top, left, colour

    def __repr__(self):
        return "TickerReading(band_top=%d, left=%s, colour=%s)" % (self.band_top, self.left, self.colour)


def read_ticker(pic, x_min):
    """Reads the credit line right of x_min (left of it lies the band's own
    text). None when the band is not there."""
    W, H = pic.width, pic.height
    band = pic.bounds(BAND_TEAL, (0, H // 2, W, H))
    if band is None:
        return None
    bare = BAND_TEAL[0] << 16 | BAND_TEAL[1] << 8 | BAND_TEAL[2]
    counts = {}
    left = None
    for y in range(band[1], band[3]):
        for i, v in enumerate(pic.row(y, x_min, W - 5)):
            if v != bare:
                counts[v] = counts.get(v, 0) + 1
                left = x_min + i if left is None else min(left, x_min + i)
    if not counts:
        return TickerReading(band[1], None, None)
    v = max(counts, key=counts.get)
    return TickerReading(band[1], left, (v >> 16, (v >> 8) & 255, v & 255))
