/*
 * Checks decode_bmp against bitmaps that bmp_file builds in memory from Dib descriptions, so each
 * expected pixel list can be read straight off its description. One test decodes every supported
 * depth. Two more demand failure for every truncated prefix and for single patched header fields.
 * The last places the pixel data behind a gap that the data offset at byte 10 must skip. Pixels
 * are compared as 0xAARRGGBB words, row-major from the top row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tavrin/assets/assets.h"
#include "tavrin/assets/picture.h"
#include "test_files.h"

namespace tavrin::assets {
namespace {

using testing::bmp_file;
using testing::Bytes;
using testing::Dib;
using testing::put16;
using testing::put32;

// Decoded bitmap pixels carry full alpha, so expected colours get an 0xFF top byte:
// opaque(0x102030) is 0xFF102030.
constexpr std::uint32_t opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

// A 3 x 2 picture in every depth the decoder reads; the palette depths use
// colours 0x102030 and 0xA0B0C0 and (for 4 and 8 bits) 0x00FF00.
struct DepthCase {
    std::string name;
    Dib dib;
    std::vector<std::uint32_t> expected;  // top to bottom
};

// Other tests pick cases by position: index 1 is the 4-bit file and index 4 the 24-bit one, so
// reordering this list changes what they test.
std::vector<DepthCase> depth_cases() {
    // Every index in the 4- and 8-bit rows is 0, 1 or 2, all inside this palette; in the 1-bit
    // case row {0, 1, 1} reads as 0x102030, 0xA0B0C0, 0xA0B0C0.
    const std::vector<std::uint32_t> pal3 = {0x102030, 0xA0B0C0, 0x00FF00};
    return {
        {"1 bit",
         {3, 2, 1, {0x102030, 0xA0B0C0}, {{0, 1, 1}, {1, 0, 0}}, {}},
         {opaque(0x102030), opaque(0xA0B0C0), opaque(0xA0B0C0), opaque(0xA0B0C0), opaque(0x102030), opaque(0x102030)}},
        {"4 bit",
         {3, 2, 4, pal3, {{2, 1, 0}, {0, 0, 2}}, {}},
         {opaque(0x00FF00), opaque(0xA0B0C0), opaque(0x102030), opaque(0x102030), opaque(0x102030), opaque(0x00FF00)}},
        {"4 bit top-down",
         {3, -2, 4, pal3, {{2, 1, 0}, {0, 0, 2}}, {}},
         {opaque(0x00FF00), opaque(0xA0B0C0), opaque(0x102030), opaque(0x102030), opaque(0x102030), opaque(0x00FF00)}},
        {"8 bit",
         {3, 2, 8, pal3, {{1, 1, 2}, {2, 0, 1}}, {}},
         {opaque(0xA0B0C0), opaque(0xA0B0C0), opaque(0x00FF00), opaque(0x00FF00), opaque(0x102030), opaque(0xA0B0C0)}},
        {"24 bit",
         {3, 2, 24, {}, {{0x010203, 0xFFFFFF, 0x800000}, {0x000000, 0x00FF7F, 0x123456}}, {}},
         {opaque(0x010203), opaque(0xFFFFFF), opaque(0x800000), opaque(0x000000), opaque(0x00FF7F), opaque(0x123456)}},
        {"32 bit ignores the fourth byte",
         {3, 2, 32, {}, {{0x00010203, 0x7FFFFFFF, 0x12800000}, {0, 0xFF00FF7F, 0x00123456}}, {}},
         {opaque(0x010203), opaque(0xFFFFFF), opaque(0x800000), opaque(0x000000), opaque(0x00FF7F), opaque(0x123456)}},
    };
}

// The bottom-up and top-down 4-bit cases share one expected list, so stored row order must be
// turned back to top first; the 32-bit case expects its stored fourth byte replaced by full alpha.
TEST(DecodeBmp, ReadsEachDepthWithRowsTheRightWayUp) {
    for (const DepthCase& c : depth_cases()) {
        SCOPED_TRACE(c.name);
        auto image = decode_bmp(bmp_file(c.dib));
        ASSERT_TRUE(image.ok()) << image.error().message;
        EXPECT_EQ(image.value().width, 3);
        EXPECT_EQ(image.value().height, 2);
        EXPECT_EQ(image.value().pixels, c.expected);
    }
}

TEST(DecodeBmp, RefusesEveryTruncatedFile) {
    // The 4-bit and 24-bit synthetic files come first, then the eight embedded frame pieces copied
    // into owned buffers.
    std::vector<Bytes> files = {bmp_file(depth_cases()[1].dib), bmp_file(depth_cases()[4].dib)};
    for (int i = 0; i < 8; ++i) {
        auto piece = frame_bmp(i);
        files.emplace_back(piece.begin(), piece.end());
    }
    for (const Bytes& file : files) {
        // Each whole file must decode, so any failure in the inner loop comes from the cut alone.
        ASSERT_TRUE(decode_bmp(file).ok());
        for (std::size_t n = 0; n < file.size(); ++n) {
            auto cut = decode_bmp(std::span(file.data(), n));
            EXPECT_FALSE(cut.ok()) << "a file cut to " << n << " of " << file.size() << " bytes";
        }
    }
    // The background is cut only twice, one byte short and at half length, rather than at every
    // prefix.
    auto background = background_bmp();
    EXPECT_FALSE(decode_bmp(background.first(background.size() - 1)).ok());
    EXPECT_FALSE(decode_bmp(background.first(background.size() / 2)).ok());
}

TEST(DecodeBmp, RefusesHeadersThatLie) {
    // Offsets into the 4-bit test file: file header, then the info header at 14.
    const std::vector<std::pair<std::string, std::function<void(Bytes&)>>> lies = {
        {"not BM", [](Bytes& b) { b[0] = 'X'; }},
        {"unknown header size", [](Bytes& b) { put32(b, 14, 7); }},
        {"header larger than the file", [](Bytes& b) { put32(b, 14, 124); }},
        {"zero width", [](Bytes& b) { put32(b, 18, 0); }},
        {"negative width", [](Bytes& b) { put32(b, 18, static_cast<std::uint32_t>(-3)); }},
        {"huge width", [](Bytes& b) { put32(b, 18, 1u << 20); }},
        {"zero height", [](Bytes& b) { put32(b, 22, 0); }},
        {"most negative height", [](Bytes& b) { put32(b, 22, 0x80000000u); }},
        {"taller than the data", [](Bytes& b) { put32(b, 22, 3000); }},
        {"wider than the data", [](Bytes& b) { put32(b, 18, 30000); }},
        {"16 bits per pixel", [](Bytes& b) { put16(b, 28, 16); }},
        {"run-length compressed", [](Bytes& b) { put32(b, 30, 2); }},
        {"palette larger than 4 bits allow", [](Bytes& b) { put32(b, 46, 17); }},
        {"pixel index beyond the palette", [](Bytes& b) { put32(b, 46, 2); }},
        {"pixels beyond the end", [](Bytes& b) { put32(b, 10, 0xFFFFFFF0u); }},
        {"pixels inside the headers", [](Bytes& b) { put32(b, 10, 20); }},
    };
    // Offsets 10, 14, 18, 22, 28, 30 and 46 hold the pixel offset, header size, width, height, bit
    // count, compression and palette count; this file has three colours and indices up to 2, so a
    // count of 2 leaves index 2 outside. Each lie patches a fresh copy and must fail with a
    // non-empty message.
    const Bytes good = bmp_file(depth_cases()[1].dib);
    ASSERT_TRUE(decode_bmp(good).ok());
    for (const auto& [name, lie] : lies) {
        Bytes file = good;
        lie(file);
        auto image = decode_bmp(file);
        EXPECT_FALSE(image.ok()) << name;
        if (!image.ok()) {
            EXPECT_FALSE(image.error().message.empty()) << name;
        }
    }
}

TEST(DecodeBmp, TakesPixelDataAfterAGap) {
    // Writers may leave room between the palette and the pixels.
    Bytes file = bmp_file(depth_cases()[4].dib);
    // The 24-bit pixels begin at byte 54, after the two headers and no palette; four filler bytes
    // go there and the offset at byte 10 moves to 58, so the expected pixels come back only if
    // that offset is followed.
    file.insert(file.begin() + 54, {0xEE, 0xEE, 0xEE, 0xEE});
    put32(file, 10, 58);
    auto image = decode_bmp(file);
    ASSERT_TRUE(image.ok()) << image.error().message;
    EXPECT_EQ(image.value().pixels, depth_cases()[4].expected);
}

}  // namespace
}  // namespace tavrin::assets
