#!/usr/bin/python3
"""Writes the cover window's background: 1119 x 767 pixels, 24 bits per
pixel, uncompressed.

The picture is an eight-fold star lattice in the window's greens, built the
way the old pattern makers did it: the plane is tiled with octagons and
small squares, and from the middle of every tile edge two straight lines go
into both neighbouring tiles at a fixed angle until they meet their mirror
images. Inside each octagon this draws an eight-pointed star, inside each
square a small four-pointed one. The lines are drawn as bands like the
window frame (black, dark olive, light green, dark olive, black).

One square period of the lattice is drawn with anti-aliasing; the picture
is then assembled from that tile, shaded by a light map that keeps the
middle and right, where the verse text sits, dark, and lets the pattern
glow towards the edges. Everything is computed, nothing is random, so the
file is the same on every run.

usage: make_background.py OUTPUT.bmp
"""

import itertools
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bmpfile  # noqa: E402

WIDTH, HEIGHT = 1119, 767
PERIOD = 116            # pixels from one octagon centre to the next
CONTACT = math.radians(67.5)  # angle between a tile edge and its two lines
SS = 3                  # supersampling per axis for the tile

BLACK = (0, 0, 0)
OLIVE = (96, 128, 49)
LIGHT = (189, 215, 151)
MID = (56, 92, 35)
NIGHT = (2, 15, 0)


# ---------------------------------------------------------------- geometry

def regular_polygon(cx, cy, sides, apothem, first_normal):
    """Vertices of a regular polygon whose edge normals point at
    first_normal + k * 360/sides degrees."""
    r = apothem / math.cos(math.pi / sides)
    half = math.pi / sides
    pts = []
    for k in range(sides):
        a = math.radians(first_normal) + 2 * math.pi * k / sides
        pts.append((cx + r * math.cos(a - half), cy + r * math.sin(a - half)))
    return pts


def _intersect(p, d, q, e):
    """Parameters (t, u) with p + t d = q + u e, or None for parallels."""
    den = d[0] * e[1] - d[1] * e[0]
    if abs(den) < 1e-12:
        return None
    wx, wy = q[0] - p[0], q[1] - p[1]
    return (wx * e[1] - wy * e[0]) / den, (wx * d[1] - wy * d[0]) / den


def star_segments(poly):
    """The lines drawn inside one tile: from each edge midpoint a ray turned
    CONTACT away from the edge on either side, each ending where it meets
    the ray that mirrors it from another edge."""
    n = len(poly)
    cx = sum(p[0] for p in poly) / n
    cy = sum(p[1] for p in poly) / n
    rays = []  # (start, direction, side)
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        m = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        ln = math.hypot(b[0] - a[0], b[1] - a[1])
        u = ((b[0] - a[0]) / ln, (b[1] - a[1]) / ln)
        nx, ny = -u[1], u[0]
        if nx * (cx - m[0]) + ny * (cy - m[1]) < 0:
            nx, ny = -nx, -ny
        c, s = math.cos(CONTACT), math.sin(CONTACT)
        rays.append((m, (c * u[0] + s * nx, c * u[1] + s * ny), 0))
        rays.append((m, (-c * u[0] + s * nx, -c * u[1] + s * ny), 1))
    segs = []
    for (p, d, side) in rays:
        best = None
        for (q, e, other) in rays:
            if other == side or q == p:
                continue
            hit = _intersect(p, d, q, e)
            if hit and hit[0] > 1e-9 and abs(hit[0] - hit[1]) < 1e-6:
                if best is None or hit[0] < best:
                    best = hit[0]
        if best is not None:
            segs.append((p, (p[0] + best * d[0], p[1] + best * d[1])))
    return segs


def lattice_segments(period):
    """Segments of one period of the 4.8.8 tiling (an octagon at the tile's
    centre, a square on its corners) repeated over the neighbouring tiles,
    so that every point of the tile sees all lines near it."""
    half = period / 2
    octagon = regular_polygon(half, half, 8, half, 0)
    side = period * math.tan(math.pi / 8)
    square = regular_polygon(0, 0, 4, side / 2, 45)
    base = star_segments(octagon) + star_segments(square)
    out = []
    for i in (-1, 0, 1):
        for j in (-1, 0, 1):
            for (a, b) in base:
                out.append(((a[0] + i * period, a[1] + j * period),
                            (b[0] + i * period, b[1] + j * period)))
    return out


# ----------------------------------------------------------------- the tile

def distance_field(size, segments, reach):
    """Distance (in tile pixels) from each supersample centre to the
    nearest segment, capped at `reach`."""
    n = size * SS
    field = [reach] * (n * n)
    for (a, b) in segments:
        ax, ay = a[0] * SS, a[1] * SS
        bx, by = b[0] * SS, b[1] * SS
        r = reach * SS
        x0 = max(0, int(min(ax, bx) - r))
        x1 = min(n - 1, int(max(ax, bx) + r) + 1)
        y0 = max(0, int(min(ay, by) - r))
        y1 = min(n - 1, int(max(ay, by) + r) + 1)
        if x0 > x1 or y0 > y1:
            continue
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy or 1e-12
        for y in range(y0, y1 + 1):
            py = y + 0.5 - ay
            row = y * n
            for x in range(x0, x1 + 1):
                px = x + 0.5 - ax
                t = (px * dx + py * dy) / ll
                t = 0.0 if t < 0 else 1.0 if t > 1 else t
                ex, ey = px - t * dx, py - t * dy
                d = math.sqrt(ex * ex + ey * ey) / SS
                if d < field[row + x]:
                    field[row + x] = d
    return field


def rosette_segments(size):
    """A small eight-pointed star of two overlapping squares at the heart
    of every large star, drawn with a thinner line."""
    half = size / 2
    r = size * 0.19
    segs = []
    for turn in (0, 45):
        sq = regular_polygon(half, half, 4, r * math.cos(math.pi / 4), turn)
        segs += [(sq[i], sq[(i + 1) % 4]) for i in range(4)]
    return segs


def thin_colour(d):
    if d < 0.45:
        return _mix(LIGHT, OLIVE, 0.35)
    if d < 1.3:
        return BLACK
    return None


def band_colour(d):
    """The frame's band across a line: light centre, olive, black edge."""
    if d < 0.7:
        return LIGHT
    if d < 1.7:
        return OLIVE
    if d < 2.6:
        return BLACK
    return None


def star_polygon(poly):
    """The outline of the star that star_segments draws in a tile, as a
    polygon: its points (the edge midpoints) and the inner corners where
    the rays meet, in order around the tile's centre."""
    n = len(poly)
    cx = sum(p[0] for p in poly) / n
    cy = sum(p[1] for p in poly) / n
    pts = {}
    for (a, b) in star_segments(poly):
        for p in (a, b):
            pts[(round(p[0], 6), round(p[1], 6))] = p
    return sorted(pts.values(), key=lambda p: math.atan2(p[1] - cy, p[0] - cx))


def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def region_fills(size):
    """Fill colour of each pixel of the tile, lines aside: the octagon's
    star glows softly from its centre, the small stars of the squares are
    olive, and the ground between them is the window's night green. The
    borders of these regions lie under the lines, so they need no
    smoothing of their own."""
    half = size / 2
    big = star_polygon(regular_polygon(half, half, 8, half, 0))
    side = size * math.tan(math.pi / 8)
    small = [star_polygon(regular_polygon(cx, cy, 4, side / 2, 45))
             for cx in (0, size) for cy in (0, size)]
    reach = max(math.hypot(p[0] - half, p[1] - half) for p in big)
    fills = []
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            if inside(big, px, py):
                t = math.hypot(px - half, py - half) / reach
                fills.append(_mix(MID, NIGHT, 0.15 + 0.7 * t))
            elif any(inside(p, px, py) for p in small):
                fills.append(_mix(OLIVE, NIGHT, 0.45))
            else:
                fills.append(_mix(MID, NIGHT, 0.85))
    return fills


def _mix(a, b, t):
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(3))


def render_tile(size):
    segs = lattice_segments(size)
    field = distance_field(size, segs, 3.0)
    thin = distance_field(size, rosette_segments(size), 2.0)
    fills = region_fills(size)
    n = size * SS
    tile = bytearray(size * size * 3)
    for ty in range(size):
        for tx in range(size):
            acc = [0.0, 0.0, 0.0]
            fill = fills[ty * size + tx]
            for sy in range(SS):
                row = (ty * SS + sy) * n
                for sx in range(SS):
                    k = row + tx * SS + sx
                    col = band_colour(field[k]) or thin_colour(thin[k]) or fill
                    acc[0] += col[0]
                    acc[1] += col[1]
                    acc[2] += col[2]
            o = (ty * size + tx) * 3
            s = SS * SS
            # BGR, as the bitmap stores it.
            tile[o] = int(acc[2] / s + 0.5)
            tile[o + 1] = int(acc[1] / s + 0.5)
            tile[o + 2] = int(acc[0] / s + 0.5)
    return bytes(tile)


# ------------------------------------------------------------ the light map

LEVELS = 96
DARKEST = 0.30
BRIGHTEST = 1.0


def light_level(x, y):
    """Shade index 0..LEVELS-1 at a pixel: darkest around the place of the
    verse block (right of the clock, upper middle to right), rising
    smoothly towards the picture's edges."""
    u = (x - WIDTH * 0.60) / (WIDTH * 0.52)
    v = (y - HEIGHT * 0.42) / (HEIGHT * 0.62)
    r = math.sqrt(u * u + v * v)
    t = min(1.0, max(0.0, (r - 0.35) / 0.75))
    t = t * t * (3 - 2 * t)
    return int(t * (LEVELS - 1) + 0.5)


def shade_table(level):
    f = DARKEST + (BRIGHTEST - DARKEST) * level / (LEVELS - 1)
    return bytes(min(255, int(v * f + 0.5)) for v in range(256))


def compose(tile, size):
    # Put an octagon's star in the middle of the picture.
    ox = (size // 2 - WIDTH // 2) % size
    oy = (size // 2 - HEIGHT // 2) % size
    reps = (WIDTH + ox) // size + 2
    tile_rows = [tile[y * size * 3:(y + 1) * size * 3] for y in range(size)]
    wide = {}

    def wide_row(level, ty):
        key = (level, ty)
        got = wide.get(key)
        if got is None:
            shaded = tile_rows[ty].translate(tables[level])
            got = (shaded * reps)[ox * 3:(ox + WIDTH) * 3]
            wide[key] = got
        return got

    tables = [shade_table(k) for k in range(LEVELS)]
    rows = []
    for y in range(HEIGHT):
        ty = (y + oy) % size
        levels = [light_level(x, y) for x in range(WIDTH)]
        row = bytearray()
        x = 0
        for level, run in itertools.groupby(levels):
            n = sum(1 for _ in run)
            row += wide_row(level, ty)[x * 3:(x + n) * 3]
            x += n
        rows.append(bytes(row))
    return rows


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    tile = render_tile(PERIOD)
    data = bmpfile.bmp24_bytes(WIDTH, HEIGHT, compose(tile, PERIOD))
    assert len(data) == 2577174, len(data)
    bmpfile.write_file(argv[1], data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
