/*
 * Encodes pictures into SWF bitmap tags and prepares JPEG data for the JPEG bitmap tags. Lossless
 * bitmaps are premultiplied, laid out per pixel or through a colour table, compressed with zlib at
 * its best level, and prefixed with id, format and size. split_jpeg separates a stream's tables
 * from its image, so that a JPEGTables tag can accompany DefineBits. Every tag builder returns a
 * whole tag through tag().
 */
#include "tools/media_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace tavrin::swf::writer {
namespace {

// compressBound gives the worst-case size, so the buffer is large enough; compress2 writes the
// real length back to len, and the vector shrinks to that length.
std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& raw) {
    uLongf len = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(len);
    compress2(out.data(), &len, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
    out.resize(len);
    return out;
}

// Rounds to the nearest value: c = 200 with a = 128 gives (25600 + 127) / 255 = 100.
std::uint8_t premul(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }

}  // namespace

std::vector<std::uint8_t> define_bits_lossless(std::uint16_t id, const Picture& p, bool alpha) {
    std::vector<std::uint8_t> raw;
    for (const Rgba& c : p.pixels) {
        // Without alpha, each pixel counts as opaque, so premul leaves its colours unchanged and
        // the leading byte is written as 0.
        std::uint8_t a = alpha ? c.a : 255;
        raw.insert(raw.end(), {alpha ? a : std::uint8_t{0}, premul(c.r, a), premul(c.g, a), premul(c.b, a)});
    }
    BitWriter w;
    w.u16(id);
    w.u8(5);
    w.u16(static_cast<std::uint16_t>(p.width));
    w.u16(static_cast<std::uint16_t>(p.height));
    w.bytes(deflate(raw));
    return tag(alpha ? TagCode::DefineBitsLossless2 : TagCode::DefineBitsLossless, w.take());
}

std::vector<std::uint8_t> define_bits_lossless_palette(std::uint16_t id, const Picture& p) {
    std::vector<Rgba> table;
    std::vector<std::uint8_t> indices;
    // Each row of indices is padded to a multiple of 4 bytes: width 12 needs no padding, while a
    // width of 13 takes 16 bytes per row.
    const std::size_t row = (static_cast<std::size_t>(p.width) + 3) & ~std::size_t{3};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgba& c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
            // Colours enter the table in first-seen order. A picture must have at most 256
            // distinct colours, since both the indices and the size byte are 8 bits wide.
            auto it = std::find(table.begin(), table.end(), c);
            if (it == table.end()) it = table.insert(table.end(), c);
            indices.push_back(static_cast<std::uint8_t>(it - table.begin()));
        }
        indices.resize(row * (y + 1), 0);
    }
    std::vector<std::uint8_t> raw;
    // The premultiplied table entries come before the index rows, in the same compressed block.
    for (const Rgba& c : table) raw.insert(raw.end(), {premul(c.r, c.a), premul(c.g, c.a), premul(c.b, c.a), c.a});
    raw.insert(raw.end(), indices.begin(), indices.end());
    BitWriter w;
    w.u16(id);
    w.u8(3);
    w.u16(static_cast<std::uint16_t>(p.width));
    w.u16(static_cast<std::uint16_t>(p.height));
    // The byte holds the table size minus one, so 256 colours still fit.
    w.u8(static_cast<std::uint8_t>(table.size() - 1));
    w.bytes(deflate(raw));
    return tag(TagCode::DefineBitsLossless2, w.take());
}

Picture premultiplied(Picture p) {
    for (auto& c : p.pixels) c = {premul(c.r, c.a), premul(c.g, c.a), premul(c.b, c.a), c.a};
    return p;
}

SplitJpeg split_jpeg(const std::vector<std::uint8_t>& jpeg) {
    SplitJpeg out;
    out.tables = {0xFF, 0xD8};
    out.image = {0xFF, 0xD8};
    std::size_t i = 2;
    // Marker segments up to the start of scan; DQT and DHT go to the tables.
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        std::uint8_t marker = jpeg[i + 1];
        std::size_t len = static_cast<std::size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]) + 2;
        if (marker == 0xDA || i + len > jpeg.size()) break;
        auto& to = (marker == 0xDB || marker == 0xC4) ? out.tables : out.image;
        to.insert(to.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i),
                  jpeg.begin() + static_cast<std::ptrdiff_t>(i + len));
        i += len;
    }
    out.image.insert(out.image.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
    out.tables.insert(out.tables.end(), {0xFF, 0xD9});
    return out;
}

std::vector<std::uint8_t> jpeg_tables(const std::vector<std::uint8_t>& tables) {
    return tag(TagCode::JPEGTables, tables);
}

std::vector<std::uint8_t> define_bits(std::uint16_t id, const std::vector<std::uint8_t>& image) {
    BitWriter w;
    w.u16(id);
    w.bytes(image);
    return tag(TagCode::DefineBits, w.take());
}

std::vector<std::uint8_t> define_bits_jpeg2(std::uint16_t id, const std::vector<std::uint8_t>& jpeg) {
    BitWriter w;
    w.u16(id);
    w.bytes(jpeg);
    return tag(TagCode::DefineBitsJPEG2, w.take());
}

std::vector<std::uint8_t> define_bits_jpeg3(std::uint16_t id, const std::vector<std::uint8_t>& jpeg, const Picture& p) {
    std::vector<std::uint8_t> alpha;
    for (const Rgba& c : p.pixels) alpha.push_back(c.a);
    BitWriter w;
    w.u16(id);
    // The JPEG length comes first so that a reader can find where the compressed alpha starts; the
    // alpha is one byte per pixel, row by row.
    w.u32(static_cast<std::uint32_t>(jpeg.size()));
    w.bytes(jpeg);
    w.bytes(deflate(alpha));
    return tag(TagCode::DefineBitsJPEG3, w.take());
}

FillStyle bitmap_fill(std::uint16_t bitmap_id, const Matrix& m, bool repeat, bool smooth) {
    FillStyle f;
    f.kind = FillKind::bitmap;
    f.bitmap_id = bitmap_id;
    f.matrix = m;
    f.repeat = repeat;
    f.smooth = smooth;
    return f;
}

}  // namespace tavrin::swf::writer
