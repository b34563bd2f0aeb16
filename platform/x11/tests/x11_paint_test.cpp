// What painting puts on the screen, read back from the X server.
#include "x11_test_support.h"

#include <cairo.h>

#include "cairo/cairo_painter.h"
#include "cairo/stretch.h"
#include "text_engine.h"

namespace tavrin::platform::x11::testing {
namespace {

using cairo::CairoPainter;
using cairo::ImageCache;

// Reads the window's pixels back from the X server through observer_, the connection kept by the
// X11Test fixture.
class PaintTest : public X11Test {
protected:
    Rgb8 at(WindowHandle w, int x, int y) { return observer_.pixel(static_cast<Window>(w), x, y); }
};

constexpr Rgb kBlack = rgb(0, 0, 0), kOlive = rgb(96, 128, 49), kLight = rgb(189, 215, 151);
constexpr Rgb kBackground = rgb(2, 15, 0);

// Pixels are row-major and packed as ARGB, one word each, as argb below builds them.
Image make_image(int w, int h, std::vector<std::uint32_t> px) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels = std::move(px);
    return img;
}

// Puts opaque alpha in the top byte and red, green and blue in the bytes below, so kOlive (96,
// 128, 49) becomes 0xFF608031.
std::uint32_t argb(Rgb c) { return 0xFF000000u | (red_of(c) << 16) | (green_of(c) << 8) | blue_of(c); }

// The dirty rectangle {10,10,30,30} covers 10..39, so 9 and 40 keep the background. The pushed 5x5
// clip at 20 covers 20..24, so 22 is blue and 25 is back to red.
TEST_F(PaintTest, FillIsClippedToTheDirtyRectangleAndPushedClips) {
    WindowHandle w = shown_window({0, 0, 100, 100}, kBackground);
    EXPECT_EQ(at(w, 50, 50), rgb8(kBackground));
    p().paint(w, {10, 10, 30, 30}, [](Painter& g) {
        g.fill_rect({0, 0, 100, 100}, rgb(255, 0, 0));
        g.push_clip({20, 20, 5, 5});
        g.fill_rect({0, 0, 100, 100}, rgb(0, 0, 255));
        g.pop_clip();
    });
    EXPECT_EQ(at(w, 9, 9), rgb8(kBackground));
    EXPECT_EQ(at(w, 10, 10), (Rgb8{255, 0, 0}));
    EXPECT_EQ(at(w, 39, 39), (Rgb8{255, 0, 0}));
    EXPECT_EQ(at(w, 40, 40), rgb8(kBackground));
    EXPECT_EQ(at(w, 22, 22), (Rgb8{0, 0, 255}));
    EXPECT_EQ(at(w, 25, 25), (Rgb8{255, 0, 0}));
}

// The 1x5 band is stretched to 187 wide, filling columns 0..186; column 187 must stay background.
// The 5x1 band is stretched to 77 tall.
TEST_F(PaintTest, NearestStretchKeepsOnePixelLinesExact) {
    WindowHandle w = shown_window({0, 0, 200, 100}, kBackground);
    // The frame band: five pixels across, stretched only along its length.
    const std::vector<Rgb> band = {kBlack, kOlive, kLight, kOlive, kBlack};
    std::vector<std::uint32_t> column;
    for (Rgb c : band) column.push_back(argb(c));
    Image vertical = make_image(1, 5, column);
    Image horizontal = make_image(5, 1, column);
    // A 2x2 checker magnified three times.
    Image checker = make_image(2, 2, {argb(kBlack), argb(kLight), argb(kLight), argb(kBlack)});
    p().paint(w, {0, 0, 200, 100}, [&](Painter& g) {
        g.draw_image(vertical, {0, 0, 187, 5}, false);
        g.draw_image(horizontal, {10, 10, 5, 77}, false);
        // Each checker pixel becomes a 3x3 block, so (x/3)^(y/3) selects the colour, with black at
        // the top left.
        g.draw_image(checker, {100, 50, 6, 6}, false);
    });
    for (int x : {0, 1, 93, 186})
        for (int y = 0; y < 5; ++y) EXPECT_EQ(at(w, x, y), rgb8(band[y])) << x << "," << y;
    for (int y : {10, 48, 86})
        for (int x = 0; x < 5; ++x) EXPECT_EQ(at(w, 10 + x, y), rgb8(band[x])) << x << "," << y;
    EXPECT_EQ(at(w, 187, 2), rgb8(kBackground));
    auto block = observer_.pixels(static_cast<Window>(w), 100, 50, 6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(block[y * 6 + x], rgb8(((x / 3) ^ (y / 3)) ? kLight : kBlack)) << x << "," << y;
}

// Each of the four 25-wide paints draws the ramp over the full {0,0,100,10} but is clipped to its
// own piece. The ends must be exact black and white, the middle in between, and the values must
// rise from x 40 to x 60.
TEST_F(PaintTest, SmoothStretchBlendsAndReusesItsScaledCopy) {
    WindowHandle w = shown_window({0, 0, 120, 20}, kBackground);
    Image ramp = make_image(2, 1, {argb(kBlack), argb(rgb(255, 255, 255))});
    // Painted in pieces, as the runtime repaints a background: the pieces
    // must join up into one picture.
    for (int x = 0; x < 100; x += 25)
        p().paint(w, {x, 0, 25, 10}, [&](Painter& g) { g.draw_image(ramp, {0, 0, 100, 10}, true); });
    EXPECT_EQ(at(w, 0, 5), (Rgb8{0, 0, 0}));
    EXPECT_EQ(at(w, 99, 5), (Rgb8{255, 255, 255}));
    Rgb8 middle = at(w, 50, 5);
    EXPECT_GT(middle[0], 60);
    EXPECT_LT(middle[0], 200);
    EXPECT_LE(at(w, 40, 5)[0], at(w, 60, 5)[0]);
}

// The background is stretched over the whole screen and repainted in small
// pieces many times a second: it is filtered once per destination size, and
// the pieces are cut from that copy exactly.
// A whole draw needs no copy and matches it.
TEST(ImageCacheTest, SmoothStretchIsFilteredOncePerSizeAndPiecesMatchTheWhole) {
    std::vector<std::uint32_t> px(37 * 23);
    // A pseudo-random pattern derived from the index, so that neighbouring pixels differ.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    Image picture = make_image(37, 23, px);
    ImageCache images;
    // Asking again with the same picture and size gives back the same surface. A new size gets a
    // new one, and so does a separate Image with equal pixels, so pixel contents alone do not pick
    // the cached copy.
    cairo_surface_t* first = images.scaled(picture, 300, 200);
    cairo_surface_t* again = images.scaled(picture, 300, 200);
    cairo_surface_t* other_size = images.scaled(picture, 301, 200);
    Image same_size_other_picture = make_image(37, 23, px);
    cairo_surface_t* other_picture = images.scaled(same_size_other_picture, 300, 200);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other_size);
    EXPECT_NE(first, other_picture);
    // The test destroys every surface it was handed, the repeated one included: one destroy for
    // each call.
    for (cairo_surface_t* s : {first, again, other_size, other_picture}) cairo_surface_destroy(s);

    TextEngine text;
    // The second size is large enough to be filtered in two bands.
    for (const PixelSize size : {PixelSize{320, 220}, PixelSize{1120, 720}}) {
        SCOPED_TRACE(size.w);
        // Inset by 5 and 7 and 20 smaller, so the target's edges lie outside the picture.
        const PixelRect dest{5, 7, size.w - 20, size.h - 20};
        // A fresh RGB24 target for each run, with a CairoPainter for each piece clipped to that
        // piece; it returns the raw rows, stride times height.
        auto paint = [&](const std::vector<PixelRect>& pieces, ImageCache& cache) {
            cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.w, size.h);
            for (const PixelRect& piece : pieces) {
                CairoPainter g(target, piece, cache, text);
                g.draw_image(picture, dest, true);
            }
            cairo_surface_flush(target);
            const unsigned char* data = cairo_image_surface_get_data(target);
            std::vector<unsigned char> out(data, data + cairo_image_surface_get_stride(target) * size.h);
            cairo_surface_destroy(target);
            return out;
        };
        std::vector<PixelRect> strips;
        // 13-pixel strips: 17 for a height of 220 and 56 for 720, the last one running past the
        // bottom edge, so clipping at the edge is exercised too.
        for (int y = 0; y < size.h; y += 13) strips.push_back({0, y, size.w, 13});
        ImageCache cut;
        const PixelRect all{0, 0, size.w, size.h};
        // The whole draw fills cut first; the strips are then cut from that kept copy.
        EXPECT_TRUE(paint({all}, cut) == paint(strips, cut));
        // Drawn whole before any piece, the picture is filtered straight from
        // the original, with no copy kept yet: the pixels are the same.
        ImageCache fresh;
        // The whole draw here uses an empty cache, and it is compared with strips taken from cut's
        // kept copy.
        EXPECT_TRUE(paint({all}, fresh) == paint(strips, cut));
        // Null shows that the whole draw alone left no scaled copy in fresh.
        cairo_surface_t* kept = fresh.cached_scaled(picture, dest.w, dest.h);
        EXPECT_EQ(kept, nullptr);
        if (kept) cairo_surface_destroy(kept);
    }
}

TEST(StretchTest, BandsMatchOneDrawingAndKeepToTheArea) {
    // Every pixel with (x+y)%7 == 0 has alpha 0x80, and its channels are premultiplied: 200
    // becomes 200*128/255 = 100.
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 301, 211);
    {
        auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(picture));
        const int stride = cairo_image_surface_get_stride(picture) / 4;
        for (int y = 0; y < 211; ++y)
            for (int x = 0; x < 301; ++x) {
                std::uint32_t v = static_cast<std::uint32_t>((y * 301 + x) * 2654435761u);
                std::uint32_t a = (x + y) % 7 == 0 ? 0x80u : 0xFFu;  // some translucent, premultiplied
                std::uint32_t r = ((v >> 16) & 255) * a / 255, g = ((v >> 8) & 255) * a / 255, b = (v & 255) * a / 255;
                px[y * stride + x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        cairo_surface_mark_dirty(picture);
    }
    // The picture is stretched about 4.6x across and 4.2x down, over most of a 1400x900 target.
    const PixelRect dest{3, 5, 1390, 880};
    // Each target starts from a pattern derived from the index, kept to 24 bits, so any stray
    // write outside the area shows up.
    auto fresh_target = [] {
        cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1400, 900);
        auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(t));
        for (int i = 0; i < 1400 * 900; ++i) px[i] = static_cast<std::uint32_t>(i * 40503u) & 0xFFFFFFu;
        cairo_surface_mark_dirty(t);
        return t;
    };
    auto pixels = [](cairo_surface_t* t) {
        cairo_surface_flush(t);
        const auto* d = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(t));
        return std::vector<std::uint32_t>(d, d + 1400 * 900);
    };
    const PixelRect outside_all{0, 0, 1400, 900};
    // The whole target; an inner rectangle; and a strip starting at x -20, y 880 that overhangs
    // left, right and bottom and meets dest only in rows 880..884.
    for (const PixelRect area : {outside_all, PixelRect{101, 203, 1000, 601}, PixelRect{-20, 880, 2000, 50}}) {
        SCOPED_TRACE(std::to_string(area.x) + "," + std::to_string(area.y));
        cairo_surface_t* banded = fresh_target();
        ASSERT_TRUE(cairo::stretch_smooth(banded, area, picture, dest));
        // The reference is one cairo draw, clipped to both the area and dest, with the GOOD filter
        // and PAD extend, scaled by dest over 301x211.
        cairo_surface_t* single = fresh_target();
        cairo_t* cr = cairo_create(single);
        cairo_rectangle(cr, area.x, area.y, area.w, area.h);
        cairo_clip(cr);
        cairo_rectangle(cr, dest.x, dest.y, dest.w, dest.h);
        cairo_clip(cr);
        cairo_translate(cr, dest.x, dest.y);
        cairo_scale(cr, dest.w / 301.0, dest.h / 211.0);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_destroy(cr);
        const auto a = pixels(banded), b = pixels(single), before = pixels(fresh_target());
        int worst = 0;
        std::size_t outside_changed = 0;
        for (int y = 0; y < 900; ++y)
            for (int x = 0; x < 1400; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * 1400 + x;
                // Only the intersection of area and dest may change.
                const bool inside = x >= std::max(area.x, dest.x) && x < std::min(area.x + area.w, dest.x + dest.w) &&
                                    y >= std::max(area.y, dest.y) && y < std::min(area.y + area.h, dest.y + dest.h);
                if (!inside) outside_changed += a[i] != before[i];
                // Blue, green and red are compared; the unused top byte of RGB24 is not.
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255)));
            }
        EXPECT_EQ(outside_changed, 0u);
        // cairo places each band's filter taps to 1/128 of a pixel from the
        // band's own middle: between full-contrast neighbours, as in this
        // picture, that is a few levels; on a smooth picture one at most.
        EXPECT_LE(worst, 4);
        cairo_surface_destroy(banded);
        cairo_surface_destroy(single);
    }
    cairo_surface_destroy(picture);
}

TEST_F(PaintTest, PremultipliedPixelsCompositeOver) {
    WindowHandle w = shown_window({0, 0, 40, 40}, rgb(255, 255, 255));
    // Half-transparent red, premultiplied, beside a fully transparent pixel.
    const std::uint32_t px[] = {0x80800000u, 0x00000000u, 0xFF00FF00u, 0};
    p().paint(w, {0, 0, 40, 40}, [&](Painter& g) { g.draw_argb(px, 3, 1, 4, 5, 6); });
    Rgb8 half = at(w, 5, 6);
    EXPECT_EQ(half[0], 255);
    EXPECT_NEAR(half[1], 127, 2);
    EXPECT_EQ(at(w, 6, 6), (Rgb8{255, 255, 255}));
    EXPECT_EQ(at(w, 7, 6), (Rgb8{0, 255, 0}));
}

TEST_F(PaintTest, BackBufferSurvivesHidingAndGrowsWithTheBackground) {
    WindowHandle w = shown_window({0, 0, 60, 40}, kBackground);
    p().paint(w, {0, 0, 60, 40}, [](Painter& g) { g.fill_rect({0, 0, 60, 40}, rgb(9, 99, 199)); });
    p().hide_window(w);
    // Gives the server 50 ms to process the hide before the window is shown again.
    settle(50);
    p().show_window(w, ShowState::NoActivate);
    ASSERT_TRUE(pump_until([&] { return observer_.viewable(static_cast<Window>(w)); }));
    // The Expose is answered from the back buffer.
    pump_until([&] { return at(w, 30, 20) == Rgb8{9, 99, 199}; });
    EXPECT_EQ(at(w, 30, 20), (Rgb8{9, 99, 199}));

    p().set_window_pos(w, {0, 0, 90, 70}, false);
    // Pumps events until both the old content and the newly exposed part are in place.
    pump_until([&] { return at(w, 80, 60) == rgb8(kBackground) && at(w, 59, 39) == Rgb8{9, 99, 199}; });
    EXPECT_EQ(at(w, 59, 39), (Rgb8{9, 99, 199}));
    EXPECT_EQ(at(w, 80, 60), rgb8(kBackground));
    // Lies below the old 40-pixel height, in the part added when the window grew, so it shows the
    // background.
    EXPECT_EQ(at(w, 10, 65), rgb8(kBackground));
}

}  // namespace
}  // namespace tavrin::platform::x11::testing
