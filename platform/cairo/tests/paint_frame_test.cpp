// The paint frame both cairo backends share: the program draws only where
// the dirty rectangle meets the back buffer, that part is readied first,
// and a rectangle that misses the buffer draws and readies nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "cairo/paint_frame.h"

namespace tavrin::platform::cairo {
namespace {

class NoText final : public TextDrawer {
public:
    void draw(cairo_t*, const TextBlock&, const PixelRect&) override {}
};

// The pixels of a buffer that are no longer black, and whether they make up
// exactly `r`.
bool painted_exactly(cairo_surface_t* s, const PixelRect& r) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
            if (((row[x] & 0xFFFFFF) != 0) != r.contains(x, y)) return false;
        }
    }
    return true;
}

TEST(PaintFrame, DrawsAndReadiesOnlyWhereTheDirtyRectangleMeetsTheBuffer) {
    constexpr PixelSize kSize{100, 50};
    struct Case {
        PixelRect dirty;
        PixelRect area;  // empty: nothing drawn
    };
    const Case cases[] = {
        {{10, 5, 20, 10}, {10, 5, 20, 10}},    // inside
        {{-5, -8, 20, 20}, {0, 0, 15, 12}},    // over the top left corner
        {{90, 40, 50, 50}, {90, 40, 10, 10}},  // over the bottom right corner
        {{-10, -10, 200, 200}, {0, 0, 100, 50}},
        {{100, 0, 10, 10}, {}},  // beside it
        {{0, 50, 10, 10}, {}},   // below it
        {{5, 5, 0, 10}, {}},     // no width
    };
    ImageCache images;
    NoText text;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dirty.x << "," << c.dirty.y << " " << c.dirty.w << "x" << c.dirty.h);
        cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize.w, kSize.h);
        std::optional<PixelRect> readied;
        bool drawn = false;
        const PixelRect area = paint_frame(
            buffer, kSize, c.dirty, images, text,
            [&](Painter& p) {
                // Drawing must not start before the buffer is ready.
                EXPECT_TRUE(readied.has_value());
                drawn = true;
                p.fill_rect({0, 0, kSize.w, kSize.h}, 0xFFFFFF);
            },
            [&](const PixelRect& r) { readied = r; });
        if (c.area.empty()) {
            EXPECT_TRUE(area.empty());
            EXPECT_FALSE(drawn);
            EXPECT_FALSE(readied.has_value());
        } else {
            EXPECT_EQ(area, c.area);
            EXPECT_TRUE(drawn);
            EXPECT_EQ(readied, c.area);
        }
        EXPECT_TRUE(painted_exactly(buffer, c.area.empty() ? PixelRect{} : c.area));
        cairo_surface_destroy(buffer);
    }
}

}  // namespace
}  // namespace tavrin::platform::cairo
