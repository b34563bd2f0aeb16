/*
 * Checks decode_ico and decode_cur on files built by icon_file, where each image is a Dib followed
 * by a one-bit mask and the directory records each image's size and offset. Masked pixels must
 * come out as zero, 32-bit pixels keep their own alpha, and a cursor's hot spot comes from its
 * directory entry. Every truncated or patched file, and a file of the other type, is refused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tavrin/assets/assets.h"
#include "tavrin/assets/picture.h"
#include "test_files.h"

namespace tavrin::assets {
namespace {

using testing::Bytes;
using testing::Dib;
using testing::icon_file;
using testing::put16;
using testing::put32;

// 3 x 2, 4 bits: the mask hides the top-right and bottom-left pixels.
Dib masked_dib() { return {3, 2, 4, {0x000000, 0xFFFFFF, 0x608031}, {{1, 2, 1}, {2, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}}; }

// With palette black, white, 0x608031, the top row 1, 2, 1 gives white, 0x608031, white with the
// last masked, and the bottom row 2, 0, 1 has its first masked; both masked pixels become 0 as
// whole words, not only in alpha.
TEST(DecodeIco, MaskedPixelsBecomeTransparent) {
    auto images = decode_ico(icon_file({masked_dib(), masked_dib()}, 1));
    ASSERT_TRUE(images.ok()) << images.error().message;
    ASSERT_EQ(images.value().size(), 2u);
    const std::vector<std::uint32_t> expected = {0xFFFFFFFFu, 0xFF608031u, 0, 0, 0xFF000000u, 0xFFFFFFFFu};
    EXPECT_EQ(images.value()[0].pixels, expected);
    // Two images decoded from identical bytes still get distinct ids.
    EXPECT_NE(images.value()[0].id, images.value()[1].id);
}

TEST(DecodeIco, ThirtyTwoBitImagesKeepTheirOwnAlpha) {
    // The second pixel has alpha 0 and no mask bit, yet must keep that alpha instead of becoming
    // opaque.
    Dib dib{2, 1, 32, {}, {{0x80FF0000u, 0x0000FF00u}}, {{0, 0}}};
    auto images = decode_ico(icon_file({dib}, 1));
    ASSERT_TRUE(images.ok()) << images.error().message;
    EXPECT_EQ(images.value()[0].pixels, (std::vector<std::uint32_t>{0x80FF0000u, 0x0000FF00u}));
}

TEST(DecodeCur, ReadsTheHotSpotFromTheDirectory) {
    // For type 2, icon_file writes the hot spot into entry bytes 4 and 6, where an icon entry
    // holds planes and bit count.
    auto cursor = decode_cur(icon_file({masked_dib()}, 2, {{2, 1}}));
    ASSERT_TRUE(cursor.ok()) << cursor.error().message;
    EXPECT_EQ(cursor.value().hot_x, 2);
    EXPECT_EQ(cursor.value().hot_y, 1);
    EXPECT_EQ(cursor.value().image.width, 3);
}

TEST(DecodeIcoAndCur, RefuseEveryTruncatedFile) {
    auto icon = window_icon_ico();
    auto cursor = link_cursor_cur();
    ASSERT_TRUE(decode_ico(icon).ok());
    ASSERT_TRUE(decode_cur(cursor).ok());
    for (std::size_t n = 0; n < icon.size(); ++n)
        EXPECT_FALSE(decode_ico(icon.first(n)).ok()) << "icon cut to " << n << " bytes";
    for (std::size_t n = 0; n < cursor.size(); ++n)
        EXPECT_FALSE(decode_cur(cursor.first(n)).ok()) << "cursor cut to " << n << " bytes";
}

TEST(DecodeIcoAndCur, RefuseDirectoriesAndImagesThatLie) {
    // Offsets into a one-image file: directory 0..5, entry 6..21, image at 22.
    const std::vector<std::pair<std::string, std::function<void(Bytes&)>>> lies = {
        {"reserved word set", [](Bytes& b) { put16(b, 0, 1); }},
        {"no images", [](Bytes& b) { put16(b, 4, 0); }},
        {"more entries than the file holds", [](Bytes& b) { put16(b, 4, 200); }},
        {"image beyond the end", [](Bytes& b) { put32(b, 18, 0x7FFFFFF0u); }},
        {"image size beyond the end", [](Bytes& b) { put32(b, 14, 0xFFFFFFFFu); }},
        {"image too short for its pixels", [](Bytes& b) { put32(b, 14, 40 + 12 + 4); }},
        {"odd stored height", [](Bytes& b) { put32(b, 22 + 8, 5); }},
        {"negative stored height", [](Bytes& b) { put32(b, 22 + 8, static_cast<std::uint32_t>(-4)); }},
        {"PNG image",
         [](Bytes& b) {
             b[22] = 0x89;
             b[23] = 'P';
             b[24] = 'N';
             b[25] = 'G';
         }},
    };
    // Entry bytes 14 and 18 hold the image size and offset, and byte 30 the stored height, twice
    // the 2-row height. The image is 68 bytes (header 40, palette 12, pixels 8, mask 8), so a size
    // of 56 is short.
    const Bytes icon = icon_file({masked_dib()}, 1);
    const Bytes cursor = icon_file({masked_dib()}, 2, {{1, 1}});
    ASSERT_TRUE(decode_ico(icon).ok());
    ASSERT_TRUE(decode_cur(cursor).ok());
    for (const auto& [name, lie] : lies) {
        Bytes bad_icon = icon;
        lie(bad_icon);
        EXPECT_FALSE(decode_ico(bad_icon).ok()) << "icon: " << name;
        Bytes bad_cursor = cursor;
        lie(bad_cursor);
        EXPECT_FALSE(decode_cur(bad_cursor).ok()) << "cursor: " << name;
    }
    EXPECT_FALSE(decode_ico(cursor).ok()) << "a cursor is not an icon";
    EXPECT_FALSE(decode_cur(icon).ok()) << "an icon is not a cursor";
    // An x of 3 equals the width of 3, one past the last column.
    EXPECT_FALSE(decode_cur(icon_file({masked_dib()}, 2, {{3, 0}})).ok()) << "hot spot outside";
}

}  // namespace
}  // namespace tavrin::assets
