#pragma once
// Builders of small picture files for the decoder tests, written
// independently of the Python generators so that the two check each other.
#include <cstdint>
#include <vector>

namespace tavrin::assets::testing {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 255;
    b[at + 1] = (v >> 8) & 255;
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 255;
}

// A device-independent bitmap. `rows` are top to bottom; each value is a
// palette index for 1, 4 and 8 bits, 0xRRGGBB for 24 bits and 0xAARRGGBB
// for 32 bits. `mask` (icons only) holds one 0/1 per pixel, top to bottom.
struct Dib {
    int width = 0;
    int height = 0;  // negative: stored top-down (bitmaps only)
    int bits = 4;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    std::vector<std::vector<std::uint32_t>> rows;
    std::vector<std::vector<int>> mask;

    Bytes bytes(bool icon) const {
        const int h = height < 0 ? -height : height;
        const std::size_t stride = ((width * bits + 31) / 32) * 4;
        const std::size_t mask_stride = ((width + 31) / 32) * 4;
        Bytes b(40 + palette.size() * 4);
        put32(b, 0, 40);
        put32(b, 4, width);
        put32(b, 8, icon ? 2 * h : height);
        put16(b, 12, 1);
        put16(b, 14, bits);
        put32(b, 32, static_cast<std::uint32_t>(palette.size()));
        for (std::size_t i = 0; i < palette.size(); ++i) put32(b, 40 + 4 * i, palette[i]);
        for (int r = 0; r < h; ++r) {
            const int y = height < 0 ? r : h - 1 - r;
            Bytes line(stride);
            for (int x = 0; x < width; ++x) write_pixel(line, x, rows[y][x]);
            b.insert(b.end(), line.begin(), line.end());
        }
        if (icon) {
            for (int r = 0; r < h; ++r) {
                Bytes line(mask_stride);
                for (int x = 0; x < width; ++x)
                    if (!mask.empty() && mask[h - 1 - r][x]) line[x / 8] |= 0x80 >> (x % 8);
                b.insert(b.end(), line.begin(), line.end());
            }
        }
        return b;
    }

private:
    void write_pixel(Bytes& line, int x, std::uint32_t v) const {
        if (bits < 8) {
            const int per_byte = 8 / bits;
            line[x / per_byte] |= v << (8 - bits * (x % per_byte + 1));
        } else if (bits == 8) {
            line[x] = static_cast<std::uint8_t>(v);
        } else {
            const std::size_t at = static_cast<std::size_t>(x) * (bits / 8);
            line[at] = v & 255;
            line[at + 1] = (v >> 8) & 255;
            line[at + 2] = (v >> 16) & 255;
            if (bits == 32) line[at + 3] = v >> 24;
        }
    }
};

inline Bytes bmp_file(const Dib& dib) {
    Bytes body = dib.bytes(false);
    Bytes b(14);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(14 + body.size()));
    put32(b, 10, static_cast<std::uint32_t>(14 + 40 + dib.palette.size() * 4));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// An icon (type 1) or cursor (type 2) file; `hot` are the hot spots of a
// cursor's entries.
inline Bytes icon_file(const std::vector<Dib>& images, int type, const std::vector<std::pair<int, int>>& hot = {}) {
    Bytes b(6 + 16 * images.size());
    put16(b, 2, type);
    put16(b, 4, static_cast<std::uint32_t>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        Bytes body = images[i].bytes(true);
        const std::size_t e = 6 + 16 * i;
        b[e] = images[i].width & 255;
        b[e + 1] = images[i].height & 255;
        b[e + 2] = images[i].bits <= 4 ? 16 : 0;
        put16(b, e + 4, type == 2 ? hot[i].first : 1);
        put16(b, e + 6, type == 2 ? hot[i].second : images[i].bits);
        put32(b, e + 8, static_cast<std::uint32_t>(body.size()));
        put32(b, e + 12, static_cast<std::uint32_t>(b.size()));
        b.insert(b.end(), body.begin(), body.end());
    }
    return b;
}

}  // namespace tavrin::assets::testing
