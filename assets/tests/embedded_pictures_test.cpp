// The pictures built into the program, decoded as the program decodes them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tavrin/assets/assets.h"
#include "tavrin/assets/picture.h"

namespace tavrin::assets {
namespace {

constexpr std::uint32_t K = 0xFF000000u;  // black
constexpr std::uint32_t D = 0xFF608031u;  // dark olive green 96, 128, 49
constexpr std::uint32_t L = 0xFFBDD797u;  // light green 189, 215, 151

// Any character other than K and D maps to light green, so a stray letter in a row string reads as
// L.
std::uint32_t colour_of(char c) { return c == 'K' ? K : c == 'D' ? D : L; }

struct FramePiece {
    int index;
    int width, height;
    std::vector<std::string> rows;  // K, D, L per pixel, top to bottom
};

std::vector<std::string> repeat(const std::string& row, int times) { return std::vector<std::string>(times, row); }

// Pieces 0 and 2 are 5-wide, 14-tall vertical bars and 1 and 3 are 39-wide horizontal ones, each
// shading black, dark, light, dark, black across the bar; 4 to 7 are 5 x 5 corners with their
// black edges at top-left, top-right, bottom-left and bottom-right, in that order.
std::vector<FramePiece> frame_pieces() {
    const std::vector<std::string> horizontal = {std::string(39, 'K'), std::string(39, 'D'), std::string(39, 'L'),
                                                 std::string(39, 'D'), std::string(39, 'K')};
    return {
        {0, 5, 14, repeat("KDLDK", 14)},
        {1, 39, 5, horizontal},
        {2, 5, 14, repeat("KDLDK", 14)},
        {3, 39, 5, horizontal},
        {4, 5, 5, {"KKKKK", "KDDDD", "KDLLL", "KDLDD", "KDLDK"}},
        {5, 5, 5, {"KKKKK", "DDDDK", "LLLDK", "DDLDK", "KDLDK"}},
        {6, 5, 5, {"KDLDK", "KDLDD", "KDLLL", "KDDDD", "KKKKK"}},
        {7, 5, 5, {"KDLDK", "DDLDK", "LLLDK", "DDDDK", "KKKKK"}},
    };
}

// Width and height are asserted before the pixel loop so that y * width + x stays inside the
// decoded list; each mismatch is reported with its coordinates.
TEST(EmbeddedPictures, FramePiecesHaveExactlyTheirPixels) {
    for (const FramePiece& piece : frame_pieces()) {
        SCOPED_TRACE("Ima1(" + std::to_string(piece.index) + ")");
        auto image = decode_bmp(frame_bmp(piece.index));
        ASSERT_TRUE(image.ok()) << image.error().message;
        ASSERT_EQ(image.value().width, piece.width);
        ASSERT_EQ(image.value().height, piece.height);
        for (int y = 0; y < piece.height; ++y) {
            for (int x = 0; x < piece.width; ++x) {
                EXPECT_EQ(image.value().pixels[y * piece.width + x], colour_of(piece.rows[y][x]))
                    << "at " << x << ", " << y;
            }
        }
    }
}

TEST(EmbeddedPictures, FramePiecesAre24BitFiles) {
    for (int i = 0; i < 8; ++i) {
        auto bytes = frame_bmp(i);
        ASSERT_GE(bytes.size(), 54u);
        // Byte 28 is the low byte of the bits-per-pixel field: 14 bytes of file header plus 14
        // into the info header.
        EXPECT_EQ(bytes[28], 24) << "Ima1(" << i << ")";
    }
    // Indices outside 0 to 7 give an empty span rather than a picture.
    EXPECT_TRUE(frame_bmp(-1).empty());
    EXPECT_TRUE(frame_bmp(8).empty());
}

TEST(EmbeddedPictures, BackgroundIsTheFullSizeUncompressedBitmap) {
    auto bytes = background_bmp();
    // A 24-bit row of 1119 pixels takes 3357 bytes, padded to 3360; 767 rows make 2577120 bytes,
    // and the 54 header bytes bring the total to 2577174.
    ASSERT_EQ(bytes.size(), 2577174u);
    EXPECT_EQ(bytes[28], 24);  // bits per pixel
    EXPECT_EQ(bytes[30], 0);   // no compression
    auto image = decode_bmp(bytes);
    ASSERT_TRUE(image.ok()) << image.error().message;
    EXPECT_EQ(image.value().width, 1119);
    EXPECT_EQ(image.value().height, 767);
}

TEST(EmbeddedPictures, BackgroundStaysDarkWhereTheVerseIsShown) {
    // Dark red text with a yellow outline has to stay readable over the
    // middle-right part of the picture.
    auto image = decode_bmp(background_bmp());
    ASSERT_TRUE(image.ok());
    double sum = 0;
    int count = 0;
    for (int y = 200; y < 560; ++y) {
        for (int x = 450; x < 1000; ++x) {
            const std::uint32_t p = image.value().pixels[y * image.value().width + x];
            // Weighted luma of the red, green and blue bytes of a 0xAARRGGBB pixel; over the 550 x
            // 360 window the mean must stay under 40 of 255.
            sum += 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
            ++count;
        }
    }
    EXPECT_LT(sum / count, 40.0);
}

TEST(EmbeddedPictures, WindowIconHasA32And16PixelImageOf16Colours) {
    auto images = decode_ico(window_icon_ico());
    ASSERT_TRUE(images.ok()) << images.error().message;
    ASSERT_EQ(images.value().size(), 2u);
    const int sizes[] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        // Images come back in directory order, the 32-pixel one first.
        const platform::Image& image = (*images)[i];
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(image.width, sizes[i]);
        EXPECT_EQ(image.height, sizes[i]);
        EXPECT_EQ(image.pixels.front() >> 24, 0u) << "the corner is transparent";
        const int mid = sizes[i] / 2;
        EXPECT_EQ(image.pixels[mid * sizes[i] + mid] >> 24, 255u) << "the centre is opaque";
        std::set<std::uint32_t> colours;
        // Only pixels with non-zero alpha are counted, so the transparent background adds no
        // colour.
        for (std::uint32_t p : image.pixels)
            if (p >> 24) colours.insert(p);
        EXPECT_LE(colours.size(), 16u);
    }
    // Both directory entries say 16 colours at 4 bits per pixel.
    auto bytes = window_icon_ico();
    // Directory entries start at byte 6, 16 bytes each; byte 2 of an entry is the colour count and
    // byte 6 the low byte of the bit count.
    for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(bytes[6 + 16 * e + 2], 16);
        EXPECT_EQ(bytes[6 + 16 * e + 6], 4);
    }
}

TEST(EmbeddedPictures, LinkCursorPointsWithItsFingerTip) {
    auto cursor = decode_cur(link_cursor_cur());
    ASSERT_TRUE(cursor.ok()) << cursor.error().message;
    EXPECT_EQ(cursor.value().image.width, 32);
    EXPECT_EQ(cursor.value().image.height, 32);
    // The hot spot is column 12, row 1 counted from the top, matching the pixel checks that
    // follow.
    EXPECT_EQ(cursor.value().hot_x, 12);
    EXPECT_EQ(cursor.value().hot_y, 1);
    const auto& px = cursor.value().image.pixels;
    EXPECT_EQ(px[1 * 32 + 12] >> 24, 255u) << "the hot spot is on the drawn tip";
    EXPECT_EQ(px[0 * 32 + 12] >> 24, 0u) << "nothing above the tip";
    EXPECT_EQ(px[0] >> 24, 0u);
}

}  // namespace
}  // namespace tavrin::assets
