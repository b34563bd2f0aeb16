/*
 * Turns bitmap tags into premultiplied ARGB pixels. parse_define_bits reads the character id and
 * then branches on the tag kind. The JPEG kinds clean their streams and join the tables if needed,
 * then decode them, with an optional zlib alpha plane for JPEG3. The lossless kinds inflate
 * palette, 15-bit or 32-bit rows. One pixel budget, passed by reference, is drawn down by each
 * bitmap decoded. A bitmap that fails to decode or does not fit the budget still comes back as a
 * value, with zero size; only a body too short for its id is an error.
 */
#include "parser/bitmap_parser.h"

#include <algorithm>

#include "parser/jpeg_decoder.h"
#include "parser/movie_parser.h"
#include "parser/reader.h"

namespace tavrin::swf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Data shorter than the prefix never matches, so empty data gives false.
bool starts_with(std::span<const std::uint8_t> d, std::initializer_list<std::uint8_t> head) {
    return d.size() >= head.size() && std::equal(head.begin(), head.end(), d.begin());
}

// Older tools wrote an end-of-image marker before the start (FF D9 FF D8),
// and DefineBitsJPEG2 joins a table stream and an image stream with one
// between them. Both are dropped so that the JPEG library sees one stream.
Bytes clean_jpeg(std::span<const std::uint8_t> d) {
    // Only a marker pair at the very start is removed here. The search below starts at index 2,
    // past a leading start-of-image marker, and removes only the first inner pair it finds. For
    // example, FF D8 .. FF D9 FF D8 .. becomes FF D8 .. ..
    if (starts_with(d, {0xFF, 0xD9, 0xFF, 0xD8})) d = d.subspan(4);
    Bytes out(d.begin(), d.end());
    for (std::size_t i = 2; i + 4 <= out.size(); ++i) {
        if (out[i] == 0xFF && out[i + 1] == 0xD9 && out[i + 2] == 0xFF && out[i + 3] == 0xD8) {
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(i + 4));
            break;
        }
    }
    return out;
}

// DefineBits holds only the image; the tables come from the JPEGTables tag.
Bytes join_tables(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> image) {
    Bytes t = clean_jpeg(tables), i = clean_jpeg(image);
    // Drops the tables' end-of-image marker and the image's start marker, so that the joined data
    // has one start and one end. With no tables, the image is used alone.
    if (t.size() >= 2 && t[t.size() - 2] == 0xFF && t.back() == 0xD9) t.resize(t.size() - 2);
    if (t.empty()) return i;
    if (starts_with(i, {0xFF, 0xD8})) i.erase(i.begin(), i.begin() + 2);
    t.insert(t.end(), i.begin(), i.end());
    return t;
}

// All or nothing: when the pixels do not fit, the budget is left unchanged.
bool take_budget(std::size_t& budget, std::size_t pixels) {
    if (pixels > budget) return false;
    budget -= pixels;
    return true;
}

std::uint32_t premultiply(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // Rounds to nearest. For example, c = 200 and a = 128 give (25600 + 127) / 255 = 100.
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

// Premultiplied data keeps each channel at most its alpha; bad data is clamped to that.
std::uint32_t clamp_premultiplied(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a);
}

void decode_jpeg_into(Bitmap& bm, const Bytes& jpeg, std::span<const std::uint8_t> alpha_z, std::size_t& budget) {
    // PNG and GIF data leave the bitmap without pixels.
    if (starts_with(jpeg, {0x89, 'P', 'N', 'G'}) || starts_with(jpeg, {'G', 'I', 'F'})) return;  // not decoded here
    auto img = decode_jpeg(jpeg, budget);
    // The pixels are charged only after decoding succeeds. An image larger than what remains of
    // the budget is discarded.
    if (!img || !take_budget(budget, img->pixels.size())) return;
    bm.width = img->width;
    bm.height = img->height;
    bm.pixels = std::move(img->pixels);
    if (alpha_z.empty()) return;
    // DefineBitsJPEG3: one alpha byte per pixel, zlib-compressed. Missing
    // alpha bytes leave the pixels opaque. The authoring tool stores the
    // colours already multiplied by the alpha.
    Bytes alpha(bm.pixels.size(), 0xFF);
    // A failed inflate resets every alpha to opaque. A short stream leaves the pixels past its end
    // at 0xFF.
    if (!inflate_bounded(alpha_z, alpha)) std::fill(alpha.begin(), alpha.end(), 0xFF);
    for (std::size_t i = 0; i < bm.pixels.size(); ++i) {
        std::uint32_t p = bm.pixels[i];
        bm.pixels[i] = clamp_premultiplied(alpha[i], (p >> 16) & 255, (p >> 8) & 255, p & 255);
    }
}

void decode_lossless(Bitmap& bm, Reader& r, bool with_alpha, std::size_t& budget) {
    unsigned format = r.u8();
    int w = r.u16(), h = r.u16();
    // The palette size byte holds the count minus one, so there are 1 to 256 entries.
    unsigned colors = format == 3 ? r.u8() + 1u : 0;
    // Short data, a zero dimension or an unknown format leaves the bitmap empty.
    if (r.failed() || w == 0 || h == 0 || (format != 3 && format != 4 && format != 5)) return;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    if (n > budget) return;
    const std::size_t entry = with_alpha ? 4 : 3;
    // Rows are padded to 4 bytes. For w = 5, that is 8 bytes in format 3 and 12 in format 4;
    // format 5 rows are always aligned.
    const std::size_t row = format == 3 ? (w + 3u) & ~3u : format == 4 ? (w * 2u + 3u) & ~3u : w * 4u;
    const std::size_t table = colors * entry;
    Bytes raw(table + row * h, 0);
    auto got = inflate_bounded(r.rest(), raw);
    // The inflated data must fill the palette and every row.
    if (!got || *got < raw.size()) return;  // a short stream is a corrupt bitmap
    // The result is not needed, because n was checked against the budget above.
    take_budget(budget, n);
    bm.width = w;
    bm.height = h;
    bm.pixels.resize(n);
    // Indices past the colour count read 0, which is transparent black.
    std::vector<std::uint32_t> palette(256, 0);
    for (unsigned i = 0; i < colors; ++i) {
        const std::uint8_t* c = &raw[i * entry];
        palette[i] = with_alpha ? clamp_premultiplied(c[3], c[0], c[1], c[2]) : premultiply(255, c[0], c[1], c[2]);
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = &raw[table + row * y];
        std::uint32_t* dst = &bm.pixels[static_cast<std::size_t>(y) * w];
        for (int x = 0; x < w; ++x) {
            if (format == 3) {
                dst[x] = palette[src[x]];
            } else if (format == 4) {
                // Each 16-bit pixel is big-endian, and the five-bit fields are expanded by
                // repeating their top bits. For example, 31 becomes 255 and 16 becomes 132.
                unsigned v = src[2 * x] << 8 | src[2 * x + 1];
                auto five = [](unsigned c) { return (c << 3) | (c >> 2); };
                dst[x] = premultiply(255, five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
            } else {
                const std::uint8_t* p = src + 4 * x;
                // The first byte of each pixel is alpha in lossless2 and is ignored in lossless.
                dst[x] = with_alpha ? clamp_premultiplied(p[0], p[1], p[2], p[3]) : premultiply(255, p[1], p[2], p[3]);
            }
        }
    }
}

}  // namespace

tavrin::Expected<std::shared_ptr<const Bitmap>> parse_define_bits(std::span<const std::uint8_t> body, BitmapTag kind,
                                                                  std::span<const std::uint8_t> jpeg_tables,
                                                                  std::size_t& pixel_budget) {
    Reader r(body);
    auto bm = std::make_shared<Bitmap>();
    bm->id = r.u16();
    if (r.failed()) return tavrin::Error{"bitmap tag is too short for its id"};
    switch (kind) {
        case BitmapTag::bits: decode_jpeg_into(*bm, join_tables(jpeg_tables, r.rest()), {}, pixel_budget); break;
        case BitmapTag::jpeg2: decode_jpeg_into(*bm, clean_jpeg(r.rest()), {}, pixel_budget); break;
        case BitmapTag::jpeg3: {
            // The offset is the length of the JPEG data, and the alpha stream follows it. An
            // offset past the end leaves the bitmap undecoded.
            std::size_t offset = r.u32();
            auto rest = r.rest();
            if (r.failed() || offset > rest.size()) break;
            decode_jpeg_into(*bm, clean_jpeg(rest.first(offset)), rest.subspan(offset), pixel_budget);
            break;
        }
        case BitmapTag::lossless:
        case BitmapTag::lossless2: decode_lossless(*bm, r, kind == BitmapTag::lossless2, pixel_budget); break;
    }
    // An undecoded bitmap reports zero size and is still returned as a success.
    if (!bm->decoded()) bm->width = bm->height = 0;
    return std::shared_ptr<const Bitmap>(std::move(bm));
}

}  // namespace tavrin::swf
