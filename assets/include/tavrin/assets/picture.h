#pragma once
// Decoders for the Windows picture files the program carries: bitmaps,
// icons and cursors. They read untrusted bytes: a truncated file, a header
// whose sizes or offsets do not fit the data, or a format they do not
// handle comes back as an error, never as a crash or a huge allocation.
#include <cstdint>
#include <span>
#include <vector>

#include "tavrin/core/expected.h"
#include "tavrin/platform/platform.h"

namespace tavrin::assets {

// A .bmp file: uncompressed, 1, 4, 8 (with palette), 24 or 32 bits per
// pixel, rows stored bottom-up (or top-down with a negative height). Every
// pixel comes out opaque.
Expected<platform::Image> decode_bmp(std::span<const std::uint8_t> file);

// An .ico file: every image in file order. Pixels whose AND-mask bit is set
// come out fully transparent (alpha 0); 32-bit images use their own alpha
// when they have any. PNG-compressed images are refused.
Expected<std::vector<platform::Image>> decode_ico(std::span<const std::uint8_t> file);

// A .cur file: its first image, with the hot spot from its directory entry.
Expected<platform::Cursor> decode_cur(std::span<const std::uint8_t> file);

}  // namespace tavrin::assets
