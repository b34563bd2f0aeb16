// .ico and .cur files: a directory of images, each a device-independent
// bitmap whose header counts the colour image and the 1-bit AND mask
// below it. A set mask bit marks a pixel that leaves the screen as it is,
// which here becomes a fully transparent pixel.
#include <algorithm>
#include <cstring>

#include "dib.h"
#include "tavrin/assets/picture.h"

namespace tavrin::assets {

using detail::Bytes;
using detail::fail;
using detail::fits;

namespace {

constexpr std::size_t kDirectory = 6;
constexpr std::size_t kEntry = 16;
constexpr std::uint16_t kIcon = 1;
constexpr std::uint16_t kCursor = 2;

struct Entry {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint16_t hot_x = 0;  // a cursor's hot spot; an icon keeps planes here
    std::uint16_t hot_y = 0;  // and the bit count here
};

// The directory of a file of the given type: its entries, each checked to
// lie inside the file.
Expected<std::vector<Entry>> read_directory(Bytes file, std::uint16_t type, const char* what) {
    if (!fits(file, 0, kDirectory)) return fail(what, "shorter than its directory");
    if (detail::u16(file, 0) != 0 || detail::u16(file, 2) != type) return fail(what, "wrong file type");
    const std::size_t count = detail::u16(file, 4);
    if (count == 0) return fail(what, "no images");
    if (!fits(file, kDirectory, count * kEntry)) return fail(what, "truncated in the directory");
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kDirectory + i * kEntry;
        Entry e;
        e.hot_x = detail::u16(file, at + 4);
        e.hot_y = detail::u16(file, at + 6);
        e.size = detail::u32(file, at + 8);
        e.offset = detail::u32(file, at + 12);
        if (!fits(file, e.offset, e.size)) return fail(what, "image " + std::to_string(i) + " lies outside the file");
        entries.push_back(e);
    }
    return entries;
}

bool any_alpha(const platform::Image& image) {
    return std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
}

// Decodes one image; only the bytes the directory gives it are visible.
Expected<platform::Image> read_image(Bytes image_bytes, const char* what) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    if (image_bytes.size() >= 4 && std::memcmp(image_bytes.data(), kPng, 4) == 0)
        return fail(what, "PNG images are not supported");
    auto header = detail::read_dib_header(image_bytes, 0, detail::DibKind::Icon);
    if (!header) return header.error();
    const detail::DibInfo& info = *header;
    const std::size_t palette_at = info.header_size;
    const std::size_t pixels_at = palette_at + info.palette_entries * 4;
    auto decoded = detail::read_dib_pixels(image_bytes, info, palette_at, pixels_at, info.bits == 32);
    if (!decoded) return decoded.error();
    platform::Image image = std::move(decoded.value());

    // 32-bit images with an alpha channel of their own need no mask; older
    // ones carry all-zero alpha and rely on the mask like the others.
    const bool own_alpha = info.bits == 32 && any_alpha(image);
    if (!own_alpha) {
        for (auto& p : image.pixels) p |= 0xFF000000u;
    }
    const std::size_t mask_at = pixels_at + info.stride() * static_cast<std::size_t>(info.height);
    const std::size_t mask_stride = info.mask_stride();
    if (!fits(image_bytes, mask_at, mask_stride * static_cast<std::size_t>(info.height))) {
        if (own_alpha) return image;  // the mask is optional when alpha says it all
        return fail(what, "truncated in the AND mask");
    }
    for (int y = 0; y < info.height; ++y) {
        const std::uint8_t* row = image_bytes.data() + mask_at + mask_stride * (info.height - 1 - y);
        std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * info.width;
        for (int x = 0; x < info.width; ++x) {
            if (row[x / 8] & (0x80 >> (x % 8))) out[x] = 0;
        }
    }
    return image;
}

}  // namespace

Expected<std::vector<platform::Image>> decode_ico(std::span<const std::uint8_t> file) {
    constexpr const char* kWhat = "icon";
    auto entries = read_directory(file, kIcon, kWhat);
    if (!entries) return entries.error();
    std::vector<platform::Image> images;
    for (const Entry& e : *entries) {
        auto image = read_image(file.subspan(e.offset, e.size), kWhat);
        if (!image) return image.error();
        images.push_back(std::move(image.value()));
    }
    return images;
}

Expected<platform::Cursor> decode_cur(std::span<const std::uint8_t> file) {
    constexpr const char* kWhat = "cursor";
    auto entries = read_directory(file, kCursor, kWhat);
    if (!entries) return entries.error();
    const Entry& e = entries.value().front();
    auto image = read_image(file.subspan(e.offset, e.size), kWhat);
    if (!image) return image.error();
    platform::Cursor cursor;
    cursor.image = std::move(image.value());
    if (e.hot_x >= cursor.image.width || e.hot_y >= cursor.image.height)
        return fail(kWhat, "hot spot outside the image");
    cursor.hot_x = e.hot_x;
    cursor.hot_y = e.hot_y;
    return cursor;
}

}  // namespace tavrin::assets
