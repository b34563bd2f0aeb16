"""Screen pictures from xwd's output, read without any image library."""

import struct


class Screenshot:
    """A picture of the screen. pixel(x, y) gives (r, g, b)."""

    def __init__(self, width, height, rgb):
        self.width, self.height = width, height
        self.rgb = rgb  # bytes, 3 per pixel, rows top to bottom

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel (%d, %d) outside %dx%d" % (x, y, self.width, self.height))
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def count(self, color, box=None):
        """How many pixels of `box` (x, y, w, h; default all) have exactly `color`."""
        x0, y0, w, h = box or (0, 0, self.width, self.height)
        return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if self.pixel(x, y) == color)

    def to_ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + bytes(self.rgb)

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(self.to_ppm())


def _shift(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift, mask


def parse_xwd(data):
    """Decodes an XWD file of a TrueColor picture (24 or 32 bits per pixel)."""
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format = fields[0], fields[1], fields[2]
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unsupported xwd picture (version %d, format %d, %d bits)"
                         % (version, pixmap_format, bits_per_pixel))
    offset = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [_shift(m) for m in (red_mask, green_mask, blue_mask)]
    rgb = bytearray(width * height * 3)
    fast = order == "little" and (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF)
    out = 0
    for y in range(height):
        row = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        if fast:
            # B, G, R(, X) in memory: reorder a whole row at once.
            rgb[out:out + width * 3:3] = row[2::step]
            rgb[out + 1:out + width * 3:3] = row[1::step]
            rgb[out + 2:out + width * 3:3] = row[0::step]
            out += width * 3
            continue
        for x in range(width):
            value = int.from_bytes(row[x * step:(x + 1) * step], order)
            for shift, mask in shifts:
                part = (value >> shift) & mask
                rgb[out] = part * 255 // mask if mask else 0
                out += 1
    return Screenshot(width, height, bytes(rgb))
