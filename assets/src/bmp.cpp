// .bmp files: a 14-byte file header in front of a device-independent
// bitmap, whose pixel data may lie anywhere after the palette.
#include "dib.h"
#include "tavrin/assets/picture.h"

namespace tavrin::assets {

using detail::fail;
using detail::fits;

Expected<platform::Image> decode_bmp(std::span<const std::uint8_t> file) {
    constexpr const char* kWhat = "bitmap";
    constexpr std::size_t kFileHeader = 14;
    if (!fits(file, 0, kFileHeader)) return fail(kWhat, "shorter than a file header");
    if (file[0] != 'B' || file[1] != 'M') return fail(kWhat, "not a BM file");
    const std::size_t pixels_at = detail::u32(file, 10);

    auto header = detail::read_dib_header(file, kFileHeader, detail::DibKind::Bitmap);
    if (!header) return header.error();
    const detail::DibInfo& info = *header;
    const std::size_t palette_at = kFileHeader + info.header_size;
    if (pixels_at < palette_at + info.palette_entries * 4) return fail(kWhat, "pixel data overlaps the headers");
    return detail::read_dib_pixels(file, info, palette_at, pixels_at, false);
}

}  // namespace tavrin::assets
