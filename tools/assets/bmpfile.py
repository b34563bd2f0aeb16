"""Writers for the Windows picture formats the program carries: 24-bit
bitmaps, and 16-colour icons and cursors.

Only the standard library is used, and nothing here depends on the clock or
on random numbers, so the same input always gives the same bytes.
"""

import struct

RGB = tuple  # (red, green, blue), each 0..255


def _info_header(width, height, bit_count, image_size, colours_used=0):
    # BITMAPINFOHEADER, uncompressed, 96 dots per inch (3780 per metre).
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bit_count, 0,
                       image_size, 3780, 3780, colours_used, 0)


def bmp24_bytes(width, height, rows_bgr):
    """A whole 24-bit .bmp file. `rows_bgr` are the rows top to bottom, each
    `width` * 3 bytes in blue, green, red order; the file stores them bottom
    up, each padded to a multiple of four bytes."""
    stride = (width * 3 + 3) & ~3
    pad = b'\0' * (stride - width * 3)
    if len(rows_bgr) != height:
        raise ValueError('expected %d rows, got %d' % (height, len(rows_bgr)))
    body = bytearray()
    for row in reversed(rows_bgr):
        if len(row) != width * 3:
            raise ValueError('row of %d bytes, expected %d' % (len(row), width * 3))
        body += row
        body += pad
    offset = 14 + 40
    header = b'BM' + struct.pack('<IHHI', offset + len(body), 0, 0, offset)
    return header + _info_header(width, height, 24, len(body)) + bytes(body)


def rows_from_rgb(pixels):
    """Turns rows of (r, g, b) tuples into rows of BGR bytes."""
    return [bytes(c for (r, g, b) in row for c in (b, g, r)) for row in pixels]


def write_file(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def _dib4(indices, palette):
    """The image part of an icon or cursor entry: a BITMAPINFOHEADER with
    the doubled height that icons use, a 16-entry palette, the colour (XOR)
    bitmap at 4 bits per pixel and the 1-bit AND mask, both bottom up.
    `indices` are rows top to bottom of palette indexes, None meaning a
    transparent pixel."""
    height = len(indices)
    width = len(indices[0])
    if len(palette) > 16:
        raise ValueError('a 4-bit image has at most 16 colours')
    pal = list(palette) + [(0, 0, 0)] * (16 - len(palette))
    xor_stride = ((width * 4 + 31) // 32) * 4
    and_stride = ((width + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(indices):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, idx in enumerate(row):
            if idx is None:
                idx = 0  # black under a set mask bit leaves the screen as it is
                bits[x // 8] |= 0x80 >> (x % 8)
            elif not 0 <= idx < len(palette):
                raise ValueError('palette index %r out of range' % (idx,))
            line[x // 2] |= idx << 4 if x % 2 == 0 else idx
        xor += line
        mask += bits
    header = _info_header(width, height * 2, 4, len(xor) + len(mask), 16)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in pal)
    return header + table + bytes(xor) + bytes(mask)


def _directory(kind, images, hotspots):
    """ICONDIR with its entries followed by the images. `kind` is 1 for an
    icon and 2 for a cursor, whose entries carry the hot spot where an
    icon's carry planes and bit count."""
    blobs = [_dib4(ix, pal) for (ix, pal) in images]
    out = bytearray(struct.pack('<HHH', 0, kind, len(blobs)))
    offset = 6 + 16 * len(blobs)
    for n, ((ix, _), blob) in enumerate(zip(images, blobs)):
        w, h = len(ix[0]), len(ix)
        if kind == 1:
            a, b = 1, 4
        else:
            a, b = hotspots[n]
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 16, 0, a, b, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    return bytes(out)


def ico_bytes(images):
    """`images`: list of (indices, palette), largest first."""
    return _directory(1, images, None)


def cur_bytes(indices, palette, hot_x, hot_y):
    return _directory(2, [(indices, palette)], [(hot_x, hot_y)])
