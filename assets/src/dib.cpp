/*
 * Reads the header of a device-independent bitmap and decodes its colour image into 0xAARRGGBB
 * pixels, top row first. read_dib_header checks header size, compression, bit depth and sides, and
 * fills a DibInfo. read_dib_pixels takes that DibInfo, checks that the palette and every row lie
 * inside the data, then converts the image row by row. It relies on the DibInfo coming from
 * read_dib_header, which has already limited bits and sides.
 */
#include "dib.h"

#include <cstdlib>
#include <vector>

#include "tavrin/core/memory.h"

namespace tavrin::assets::detail {

namespace {

// Far beyond any picture the program carries, small enough that the
// arithmetic on sizes cannot overflow.
constexpr int kMaxSide = 32768;
// 2^26 pixels; width times height is compared against this in 64 bits before any pixel buffer is
// sized.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

constexpr const char* kWhat = "bitmap";

bool known_header_size(std::uint32_t size) {
    // BITMAPINFOHEADER, its two extensions with colour masks, V4 and V5.
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

std::uint32_t opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Alpha is always 0xFF here, so r=0x12, g=0x34, b=0x56 gives 0xFF123456.
    return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

std::vector<std::uint32_t> read_palette(Bytes data, std::size_t at, std::size_t entries) {
    std::vector<std::uint32_t> palette(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        // The caller has checked that entries*4 bytes fit; the fourth byte is ignored, so palette
        // colours are always opaque.
        std::size_t p = at + i * 4;  // blue, green, red, unused
        palette[i] = opaque(data[p + 2], data[p + 1], data[p]);
    }
    return palette;
}

// One row of palette indexes of 1, 4 or 8 bits, most significant first.
bool decode_indexed_row(const std::uint8_t* row, const DibInfo& info, const std::vector<std::uint32_t>& palette,
                        std::uint32_t* out) {
    // For 4 bits: per_byte 2, mask 0xF; x=3 reads row[1] with shift 8-4*2=0, its low nibble. For 1
    // bit, x=0 uses shift 7.
    const int per_byte = 8 / info.bits;
    const unsigned mask = (1u << info.bits) - 1;
    for (int x = 0; x < info.width; ++x) {
        const int shift = 8 - info.bits * (x % per_byte + 1);
        const unsigned index = (row[x / per_byte] >> shift) & mask;
        // colours_used may make the palette shorter than 2^bits, so a stored index can point past
        // it.
        if (index >= palette.size()) return false;
        out[x] = palette[index];
    }
    return true;
}

void decode_direct_row(const std::uint8_t* row, const DibInfo& info, bool keep_alpha, std::uint32_t* out) {
    // 3 or 4 bytes per pixel, stored blue, green, red and, for 32 bits, alpha.
    const int step = info.bits / 8;
    for (int x = 0; x < info.width; ++x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * step;
        std::uint32_t c = opaque(p[2], p[1], p[0]);
        if (step == 4 && keep_alpha) c = (c & 0x00FFFFFFu) | (std::uint32_t{p[3]} << 24);
        out[x] = c;
    }
}

}  // namespace

Expected<DibInfo> read_dib_header(Bytes data, std::size_t at, DibKind kind) {
    if (!fits(data, at, 4)) return fail(kWhat, "truncated before the image header");
    const std::uint32_t size = u32(data, at);
    if (!known_header_size(size)) return fail(kWhat, "unsupported image header size " + std::to_string(size));
    // The smallest accepted size, 40, covers every field read below, the last ending at byte 36.
    if (!fits(data, at, size)) return fail(kWhat, "truncated inside the image header");

    DibInfo info;
    info.header_size = size;
    const std::int32_t width = i32(data, at + 4);
    const std::int32_t height = i32(data, at + 8);
    info.bits = u16(data, at + 14);
    const std::uint32_t compression = u32(data, at + 16);
    const std::uint32_t colours_used = u32(data, at + 32);

    // Only compression 0 is accepted, so the colour masks that longer headers may carry are never
    // read.
    if (compression != 0) return fail(kWhat, "compressed images are not supported");
    if (info.bits != 1 && info.bits != 4 && info.bits != 8 && info.bits != 24 && info.bits != 32)
        return fail(kWhat, "unsupported bit depth " + std::to_string(info.bits));
    if (width <= 0 || width > kMaxSide) return fail(kWhat, "bad width " + std::to_string(width));
    if (kind == DibKind::Icon) {
        if (height <= 0 || height % 2 != 0 || height / 2 > kMaxSide)
            return fail(kWhat, "bad icon height " + std::to_string(height));
        // A stored icon height of 64 gives 32 rows of colour image; the other 32 belong to the AND
        // mask.
        info.height = height / 2;
    } else {
        if (height == 0 || height < -kMaxSide || height > kMaxSide)
            return fail(kWhat, "bad height " + std::to_string(height));
        // A height of -16 means 16 rows stored top row first.
        info.top_down = height < 0;
        info.height = std::abs(height);
    }
    info.width = width;
    if (std::int64_t{info.width} * info.height > kMaxPixels) return fail(kWhat, "image too large");

    if (info.bits <= 8) {
        const std::uint32_t most = 1u << info.bits;
        if (colours_used > most) return fail(kWhat, "palette larger than the bit depth allows");
        // Zero means the full count for the depth: 4 bits gives 16 entries. Direct depths keep no
        // palette.
        info.palette_entries = colours_used != 0 ? colours_used : most;
    }
    return info;
}

Expected<platform::Image> read_dib_pixels(Bytes data, const DibInfo& info, std::size_t palette_at,
                                          std::size_t pixels_at, bool keep_alpha) {
    std::vector<std::uint32_t> palette;
    if (info.palette_entries > 0) {
        if (!fits(data, palette_at, info.palette_entries * 4)) return fail(kWhat, "truncated in the palette");
        palette = read_palette(data, palette_at, info.palette_entries);
    }
    // Rows are padded to 4 bytes: width 5 at 24 bits is 15 bytes, stored as 16.
    const std::size_t stride = info.stride();
    if (!fits(data, pixels_at, stride * static_cast<std::size_t>(info.height)))
        return fail(kWhat, "truncated in the pixel data");

    platform::Image image;
    image.width = info.width;
    image.height = info.height;
    core::resize_populated(image.pixels, static_cast<std::size_t>(info.width) * info.height);
    for (int y = 0; y < info.height; ++y) {
        // In a bottom-up file output row 0 is the last stored row.
        const int stored = info.top_down ? y : info.height - 1 - y;
        const std::uint8_t* row = data.data() + pixels_at + stride * static_cast<std::size_t>(stored);
        std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * info.width;
        if (info.bits <= 8) {
            if (!decode_indexed_row(row, info, palette, out)) return fail(kWhat, "palette index beyond the palette");
        } else {
            decode_direct_row(row, info, keep_alpha, out);
        }
    }
    return image;
}

}  // namespace tavrin::assets::detail
