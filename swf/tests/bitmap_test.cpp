// Bitmaps: every lossless format and the three JPEG tags decode to the
// right pixels, fills repeat or clamp, and bitmaps that cannot be decoded
// leave the rest of the movie drawn.
#include <zlib.h>

#include <algorithm>

#include "tests/fixtures.h"
#include "tools/media_writer.h"

namespace tavrin::swf::testing {
namespace {

constexpr Rgba kRed{220, 30, 30, 255};
constexpr Rgba kGreen{30, 200, 60, 255};
constexpr Rgba kBlue{30, 60, 220, 255};
constexpr Rgba kYellow{240, 210, 20, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// 2 x 2 pixels: red, green / blue, yellow.
Picture quad(std::uint8_t alpha = 255) {
    Picture p{2, 2, {kRed, kGreen, kBlue, kYellow}};
    for (auto& c : p.pixels) c.a = alpha;
    return p;
}

Picture solid_picture(int w, int h, Rgba c) {
    return Picture{w, h, std::vector<Rgba>(static_cast<std::size_t>(w) * h, c)};
}

Image draw(const std::vector<std::uint8_t>& bytes, int size = 100) { return draw_movie(bytes, size, size); }

// The bitmap placed at 10 times its size in a 100 x 100 movie.
std::vector<std::uint8_t> shown(const std::vector<std::uint8_t>& bitmap_tag) {
    return movie(100, 100, {bitmap_tag, place(1, 1, Matrix{10, 0, 0, 10, 0, 0})}, 8);
}

TEST(SwfBitmap, LosslessFormatsDecode) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> tag;
        std::uint8_t alpha;
    } cases[] = {
        {"32-bit opaque", define_bits_lossless(1, quad(), false), 255},
        {"32-bit with alpha", define_bits_lossless(1, quad(128), true), 128},
        {"colour table with alpha", define_bits_lossless_palette(1, quad(200)), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image img = draw(shown(c.tag));
        auto with = [&](Rgba col) {
            col.a = c.alpha;
            return col;
        };
        // Placed bitmaps are smoothed: these pixels lie between a pixel's
        // centre and the bitmap's edge, where only that pixel counts.
        EXPECT_TRUE(pixel_is(img, 4, 4, with(kRed)));
        EXPECT_TRUE(pixel_is(img, 15, 4, with(kGreen)));
        EXPECT_TRUE(pixel_is(img, 4, 15, with(kBlue)));
        EXPECT_TRUE(pixel_is(img, 15, 15, with(kYellow)));
        EXPECT_TRUE(pixel_is(img, 25, 25, kClear));
    }
}

TEST(SwfBitmap, FifteenBitLosslessDecodes) {
    // Format 4: 5 bits a channel, rows padded to four bytes.
    BitWriter raw;
    raw.u8(0x7C);  // 0 11111 00 000 00000: red, big-endian
    raw.u8(0x00);
    raw.u16(0);  // padding
    std::vector<std::uint8_t> data = raw.take();
    uLongf len = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> packed(len);
    compress2(packed.data(), &len, data.data(), static_cast<uLong>(data.size()), 9);
    packed.resize(len);
    BitWriter w;
    w.u16(1);
    w.u8(4);
    w.u16(1);
    w.u16(1);
    w.bytes(packed);
    Image img = draw(shown(tag(TagCode::DefineBitsLossless, w.take())));
    EXPECT_TRUE(pixel_is(img, 5, 5, {255, 0, 0, 255}));
}

TEST(SwfBitmap, JpegTagsDecode) {
    auto jpeg = encode_jpeg(solid_picture(16, 16, {200, 60, 40, 255}), 95);
    if (jpeg.empty()) GTEST_SKIP() << "built without libjpeg";
    auto split = split_jpeg(jpeg);
    // Older tools put an end-of-image marker before the image's start.
    std::vector<std::uint8_t> marked(jpeg.size() + 4);
    std::copy(jpeg.begin(), jpeg.end(), marked.begin() + 4);
    marked[0] = marked[2] = 0xFF;
    marked[1] = 0xD9;
    marked[3] = 0xD8;
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> tags;
        std::uint8_t alpha;
    } cases[] = {
        {"DefineBits with JPEGTables", {jpeg_tables(split.tables), define_bits(1, split.image)}, 255},
        {"DefineBitsJPEG2", {define_bits_jpeg2(1, jpeg)}, 255},
        {"DefineBitsJPEG2 with a leading end marker", {define_bits_jpeg2(1, marked)}, 255},
        {"DefineBitsJPEG3",
         {define_bits_jpeg3(1, encode_jpeg(premultiplied(solid_picture(16, 16, {200, 60, 40, 100})), 95),
                            solid_picture(16, 16, {0, 0, 0, 100}))},
         100},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.tags.push_back(place(1, 1, Matrix{2, 0, 0, 2, 0, 0}));
        Image img = draw(movie(100, 100, c.tags, 8));
        EXPECT_TRUE(pixel_is(img, 8, 8, {200, 60, 40, c.alpha}, 8));
        EXPECT_TRUE(pixel_is(img, 40, 40, kClear));
    }
}

TEST(SwfBitmap, FillsRepeatOrClampTheirEdges) {
    // A 20 x 20 pixel box filled with the 2 x 2 bitmap at 5 pixels a bitmap
    // pixel, not smoothed: the bitmap covers the top-left 10 x 10.
    auto box = [](bool repeat) {
        ShapeWriter s(2, 3);
        s.styles(0, s.add_fill(bitmap_fill(1, Matrix{100, 0, 0, 100, 0, 0}, repeat, false)), 0);
        s.polygon({{0, 0}, {400, 0}, {400, 400}, {0, 400}});
        return movie(100, 100, {define_bits_lossless(1, quad(), false), s.finish(), place(1, 2)}, 8);
    };
    Image repeating = draw(box(true));
    EXPECT_TRUE(pixel_is(repeating, 2, 2, kRed));
    EXPECT_TRUE(pixel_is(repeating, 12, 12, kRed));  // the next copy
    EXPECT_TRUE(pixel_is(repeating, 17, 12, kGreen));
    Image clamped = draw(box(false));
    EXPECT_TRUE(pixel_is(clamped, 2, 2, kRed));
    EXPECT_TRUE(pixel_is(clamped, 17, 17, kYellow));  // the last pixel, stretched
    EXPECT_TRUE(pixel_is(clamped, 17, 2, kGreen));
    EXPECT_TRUE(pixel_is(clamped, 30, 30, kClear));  // outside the shape
}

TEST(SwfBitmap, ColourTransformAppliesToBitmaps) {
    Place p;
    p.depth = 1;
    p.character = 1;
    p.matrix = Matrix{10, 0, 0, 10, 0, 0};
    p.color = ColorTransform{0, 1, 1, 0.5, 255, 0, 0, 0};
    Image img = draw(movie(100, 100, {define_bits_lossless(1, quad(), false), place_object(p)}, 8));
    EXPECT_TRUE(pixel_is(img, 15, 4, {255, 200, 60, 128}));
}

TEST(SwfBitmap, UndecodableBitmapsLeaveTheRestDrawn) {
    auto good = define_bits_lossless(1, quad(), false);
    auto cut = good;  // the zlib stream cut short
    cut.resize(cut.size() - 6);
    cut[0] = static_cast<std::uint8_t>((cut[0] & 0xC0) | (cut.size() - 2));
    BitWriter jpeg_junk;
    jpeg_junk.u16(1);
    jpeg_junk.bytes({0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x10, 0x00, 0x10, 0x00, 0x03, 1, 2});
    BitWriter huge;  // 65535 x 65535 pixels of lossless data in a few bytes
    huge.u16(1);
    huge.u8(5);
    huge.u16(0xFFFF);
    huge.u16(0xFFFF);
    huge.bytes({0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> tag;
    } cases[] = {
        {"short zlib stream", cut},
        {"broken JPEG", tag(TagCode::DefineBitsJPEG2, jpeg_junk.take())},
        {"over the pixel limit", tag(TagCode::DefineBitsLossless, huge.take())},
        {"unknown format",
         [] {
             BitWriter w;
             w.u16(1);
             w.u8(9);
             w.u16(2);
             w.u16(2);
             return tag(TagCode::DefineBitsLossless, w.take());
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeWriter s(2, 3);
        s.styles(0, s.add_fill(bitmap_fill(1, Matrix{100, 0, 0, 100, 0, 0}, true, false)), 0);
        s.polygon({{0, 0}, {400, 0}, {400, 400}, {0, 400}});
        Image img = draw(
            movie(100, 100,
                  {c.tag, s.finish(), rect_shape(3, 50, 50, 60, 60, kBlue), place(1, 1), place(2, 2), place(3, 3)}, 8));
        EXPECT_TRUE(pixel_is(img, 5, 5, kClear));
        EXPECT_TRUE(pixel_is(img, 15, 15, kClear));
        EXPECT_TRUE(pixel_is(img, 55, 55, kBlue));
    }
}

}  // namespace
}  // namespace tavrin::swf::testing
