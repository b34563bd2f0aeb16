#pragma once
// Device-independent bitmaps, the pixel data inside .bmp, .ico and .cur
// files. Every read is bounds-checked against the whole file first, so a
// header that lies about sizes or offsets is caught before any pixel is
// touched.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tavrin/core/expected.h"
#include "tavrin/core/little_endian.h"
#include "tavrin/platform/platform.h"

namespace tavrin::assets::detail {

using Bytes = std::span<const std::uint8_t>;

// True when `count` bytes from `offset` lie inside `data`.
inline bool fits(Bytes data, std::size_t offset, std::size_t count) {
    return offset <= data.size() && count <= data.size() - offset;
}
// Little-endian reads; the caller has checked `fits`.
inline std::uint16_t u16(Bytes d, std::size_t at) { return core::le16(d.data() + at); }
inline std::uint32_t u32(Bytes d, std::size_t at) { return core::le32(d.data() + at); }
inline std::int32_t i32(Bytes d, std::size_t at) { return static_cast<std::int32_t>(u32(d, at)); }

inline Error fail(const char* what, const std::string& why) { return Error{std::string(what) + ": " + why}; }

// What a BITMAPINFOHEADER (or one of its longer successors) says.
struct DibInfo {
    int width = 0;
    int height = 0;  // of the colour image; an icon's header doubles it
    bool top_down = false;
    int bits = 0;  // 1, 4, 8, 24 or 32
    std::size_t header_size = 0;
    std::size_t palette_entries = 0;

    std::size_t stride() const { return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4; }
    std::size_t mask_stride() const { return ((static_cast<std::size_t>(width) + 31) / 32) * 4; }
};

enum class DibKind { Bitmap, Icon };

// Reads and checks the header at `at`. For an icon the stored height
// covers the colour image and the AND mask, so it must be positive and
// even, and the colour image is half of it.
Expected<DibInfo> read_dib_header(Bytes data, std::size_t at, DibKind kind);

// Decodes the colour image: the palette (if any) at `palette_at`, the rows
// at `pixels_at`. Pixels come out opaque; with `keep_alpha`, 32-bit pixels
// keep the alpha byte they carry.
Expected<platform::Image> read_dib_pixels(Bytes data, const DibInfo& info, std::size_t palette_at,
                                          std::size_t pixels_at, bool keep_alpha);

}  // namespace tavrin::assets::detail
