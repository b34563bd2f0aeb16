/*
 * Builds small SWF 8 test movies, each exercising one rendering feature, and returns them by name.
 * Helpers convert pixel coordinates to twips, build placement matrices and filled rectangles, and
 * generate pictures procedurally. Each movie function defines its characters in a MovieWriter on a
 * 400 x 400 stage at 12 frames a second, then places them by depth. The single-frame movies end
 * through finish. feature_movies collects these movies together with the text movies, and adds the
 * JPEG movie only when the encoder actually produces data.
 */
#include "tools/feature_movies.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/action_writer.h"
#include "tools/media_writer.h"
#include "tools/swf_writer.h"

namespace tavrin::swf::writer {
namespace {

// Twips per pixel: every coordinate given in pixels is multiplied by this before it reaches a tag.
constexpr double kPx = 20;
constexpr int kSize = 400;

// Scales by sx and sy, rotates by `angle` radians and translates by a pixel offset converted to
// twips. For example, scaled(40, 40, 20, 20) gives {40, 0, -0, 40, 400, 400}: each bitmap pixel
// spans 40 twips (2 screen pixels), starting at (20, 20) px.
Matrix scaled(double sx, double sy, double tx_px, double ty_px, double angle = 0) {
    double c = std::cos(angle), s = std::sin(angle);
    return {sx * c, sx * s, -sy * s, sy * c, tx_px * kPx, ty_px * kPx};
}

// When no matrix is passed, the placement carries the default-constructed Matrix{}.
std::vector<std::uint8_t> place_at(std::uint16_t depth, std::uint16_t id, Matrix m = {}) {
    Place p;
    p.depth = depth;
    p.character = id;
    p.matrix = m;
    return place_object(p);
}

// Corners are in pixels and the rectangle has a fill but no line style; linear_rgb passes version
// 4 and every other caller uses the default of 3.
std::vector<std::uint8_t> rect(std::uint16_t id, double x0, double y0, double x1, double y1, const FillStyle& f,
                               int version = 3) {
    ShapeWriter s(id, version);
    s.styles(0, s.add_fill(f), 0);
    s.polygon({{x0 * kPx, y0 * kPx}, {x1 * kPx, y0 * kPx}, {x1 * kPx, y1 * kPx}, {x0 * kPx, y1 * kPx}});
    return s.finish();
}

// Four coloured quarters crossed by a diagonal ramp; alpha falls off
// towards the corners when `fade` is set.
Picture pattern(int w, int h, bool fade) {
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool right = x >= w / 2, low = y >= h / 2;
            Rgba c = right ? (low ? Rgba{30, 60, 220, 255} : Rgba{240, 200, 20, 255})
                           : (low ? Rgba{20, 170, 60, 255} : Rgba{220, 40, 30, 255});
            // The ramp is the band of pixels within w/8 of the main diagonal, and its red value
            // grows with x. For w = 16, only pixels with |x - y| < 2 belong to it, and the pixel
            // at x = 8 gets red 255*8/16 = 127.
            if (std::abs(x - y) < w / 8) c = {static_cast<std::uint8_t>(255 * x / w), 255, 255, 255};
            if (fade) {
                // d is the distance from the centre divided by half the width, so alpha stays 255
                // up to d = 0.2 and reaches 0 from d = 1.2. In a 12 x 12 picture, the corner pixel
                // has d = hypot(6, 6)/6 ≈ 1.41 and is fully transparent.
                double d = std::hypot(x - w / 2.0, y - h / 2.0) / (w / 2.0);
                c.a = static_cast<std::uint8_t>(255 * std::clamp(1.2 - d, 0.0, 1.0));
            }
            p.pixels.push_back(c);
        }
    return p;
}

// Smooth colours for JPEG, whose artefacts stay small on them.
Picture soft(int w, int h) {
    // Red ramps across x, green ramps down y, and blue follows a sine of x between 70 and 250.
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels.push_back({static_cast<std::uint8_t>(255 * x / w), static_cast<std::uint8_t>(255 * y / h),
                                static_cast<std::uint8_t>(160 + 90 * std::sin(x * 0.1)), 255});
    return p;
}

// All single-frame movies close here with one ShowFrame; morph shows its own five frames and calls
// m.finish directly.
std::vector<std::uint8_t> finish(MovieWriter& m) {
    m.show_frame();
    return m.finish(false);
}

std::vector<std::uint8_t> bitmap_fills() {
    MovieWriter m(8, kSize, kSize, 12);
    // Bitmap 1 is a 16 x 16 opaque picture. Bitmap 2 is a 12 x 12 faded picture stored with a
    // colour table: its 144 pixels can yield at most 144 distinct colours, which fits the 8-bit
    // indices.
    m.add(define_bits_lossless(1, pattern(16, 16, false), false));
    m.add(define_bits_lossless_palette(2, pattern(12, 12, true)));
    // The first three quarters are filled with bitmap 1 at 40, 60 and 50 twips per bitmap pixel,
    // that is 2, 3 and 2.5 screen pixels. They are respectively repeated and smoothed, neither,
    // and repeated after a 0.5 radian turn.
    m.add(rect(10, 20, 20, 190, 190, bitmap_fill(1, scaled(40, 40, 20, 20), true, true)));
    m.add(rect(11, 210, 20, 380, 190, bitmap_fill(1, scaled(60, 60, 230, 40), false, false)));
    m.add(rect(12, 20, 210, 190, 380, bitmap_fill(1, scaled(50, 50, 100, 300, 0.5), true, true)));
    m.add(rect(13, 210, 210, 380, 380, solid({255, 255, 255, 255})));
    for (std::uint16_t i = 0; i < 4; ++i) m.add(place_at(i + 1, 10 + i));
    m.add(place_at(5, 2, scaled(10, 10, 235, 235)));  // the bitmap itself, 10 times its size
    return finish(m);
}

std::vector<std::uint8_t> bitmap_jpeg() {
    MovieWriter m(8, kSize, kSize, 12);
    // One 64 x 64 picture is stored three ways: split into JPEGTables plus DefineBits as id 1,
    // whole as DefineBitsJPEG2 as id 2, and with alpha as DefineBitsJPEG3 as id 3.
    auto jpeg = encode_jpeg(soft(64, 64), 90);
    auto split = split_jpeg(jpeg);
    m.add(jpeg_tables(split.tables));
    m.add(define_bits(1, split.image));
    m.add(define_bits_jpeg2(2, jpeg));
    Picture with_alpha = soft(64, 64);
    Picture alpha = pattern(64, 64, true);
    // The alpha comes from the faded pattern of the same size, so both pixel vectors hold 64*64
    // entries and i indexes both.
    for (std::size_t i = 0; i < with_alpha.pixels.size(); ++i) with_alpha.pixels[i].a = alpha.pixels[i].a;
    m.add(define_bits_jpeg3(3, encode_jpeg(premultiplied(with_alpha), 90), alpha));
    m.add(rect(10, 20, 20, 180, 180, bitmap_fill(1, scaled(50, 50, 20, 20), false, true)));
    m.add(rect(11, 220, 20, 380, 180, bitmap_fill(2, scaled(50, 50, 220, 20), false, true)));
    // This dark band lies under the bottom row, so it shows through the transparent corners of
    // bitmap 3. Shape 14 shows bitmap 3 at half that scale, 25 twips per pixel, repeated.
    m.add(rect(12, 0, 200, 400, 400, solid({40, 40, 120, 255})));
    m.add(rect(13, 20, 220, 180, 380, bitmap_fill(3, scaled(50, 50, 20, 220), false, true)));
    m.add(rect(14, 220, 220, 380, 380, bitmap_fill(3, scaled(25, 25, 220, 220), true, true)));
    for (std::uint16_t i = 0; i < 5; ++i) m.add(place_at(i + 1, 10 + i));
    return finish(m);
}

// Stripes under a circular mask; the last shape lies above the mask's depth.
std::vector<std::uint8_t> mask_movie(bool moving) {
    MovieWriter m(8, kSize, kSize, 12);
    ShapeWriter stripes(1, 3);
    const Rgba colors[] = {{220, 40, 30, 255}, {240, 200, 20, 255}, {20, 170, 60, 255}, {30, 60, 220, 255}};
    // Ten stripes, each 40 pixels wide, cover the whole width; each stripe gets its own fill
    // style, cycling through the four colours.
    for (int i = 0; i < 10; ++i) {
        int f = stripes.add_fill(solid(colors[i % 4]));
        stripes.styles(0, f, 0);
        double x = i * 40 * kPx;
        stripes.polygon({{x, 0}, {x + 40 * kPx, 0}, {x + 40 * kPx, 400 * kPx}, {x, 400 * kPx}});
    }
    m.add(stripes.finish());
    ShapeWriter circle(2, 3);
    circle.styles(0, circle.add_fill(solid({0, 0, 0, 60})), 0);  // a mask's colour and alpha do not show
    // The circle is centred on the origin, so the placement matrix alone positions it, at (200,
    // 180) px.
    circle.circle(0, 0, 120 * kPx);
    m.add(circle.finish());
    m.add(rect(3, 150, 150, 250, 250, solid({255, 255, 255, 255})));
    m.add(rect(4, 20, 330, 380, 380, solid({80, 80, 80, 255})));
    // Wrapping the circle in a sprite gives the mask a clip named "m" that the script can move.
    TimelineWriter mask;
    mask.add(place_at(1, 2));
    mask.show_frame();
    m.add(define_sprite(5, mask));
    Place p;
    p.depth = 1;
    p.character = 5;
    // Clip depth 3 makes the clip at depth 1 mask depths 2 and 3 (the stripes and the white
    // square), leaving the grey bar at depth 4 unmasked.
    p.clip_depth = 3;
    p.name = "m";
    p.matrix = scaled(1, 1, 200, 180);
    m.add(place_object(p));
    m.add(place_at(2, 1));
    m.add(place_at(3, 3));
    m.add(place_at(4, 4));
    if (moving) {
        // The mask follows the clock's seconds: a frozen clock gives one picture.
        ActionWriter a;
        // This sets property 0 (_x) of "m" to seconds * 2 + 110. At 30 seconds the centre sits at
        // x = 170, and over a minute it ranges from 110 to 228 px.
        a.push({"d", 0, "Date"})
            .op(op::NewObject)
            .op(op::SetVariable)
            .push({"m", 0, 0, "d"})
            .op(op::GetVariable)
            .push({"getSeconds"})
            .op(op::CallMethod)
            .push({2})
            .op(op::Multiply)
            .push({110})
            .op(op::Add2)
            .op(op::SetProperty);
        m.add(do_action(a.bytes()));
    }
    return finish(m);
}

// The width is rounded to whole twips, so an 18 px line becomes 360.
LineStyle line2(double px, Rgba c, Cap cap, std::uint8_t join, double limit = 3) {
    LineStyle l;
    l.width = static_cast<std::uint16_t>(std::lround(px * kPx));
    l.color = c;
    l.cap = cap;
    l.join = join;
    l.miter_limit = limit;
    return l;
}

// Two edges meeting at `apex_deg` with their tip at (x, y), pointing up.
void apex(ShapeWriter& s, double x, double y, double apex_deg, double len) {
    // half is half the apex angle in radians. The end points lie len pixels from the tip, below
    // it, since y grows downward. For 25° and len 110, the ends fall at x ± 23.8 and y + 107.4.
    double half = apex_deg / 2 * std::numbers::pi / 180;
    s.move_to((x - len * std::sin(half)) * kPx, (y + len * std::cos(half)) * kPx);
    s.line_to(x * kPx, y * kPx);
    s.line_to((x + len * std::sin(half)) * kPx, (y + len * std::cos(half)) * kPx);
}

std::vector<std::uint8_t> strokes() {
    MovieWriter m(8, kSize, kSize, 12);
    ShapeWriter s(1, 4);
    // Each styles() call switches the line style for the edges drawn after it; the first path is
    // an open two-segment corner.
    s.styles(0, 0, s.add_line(line2(18, {200, 30, 30, 255}, Cap::square, 0)));
    s.move_to(40 * kPx, 60 * kPx);
    s.line_to(160 * kPx, 60 * kPx);
    s.line_to(160 * kPx, 140 * kPx);
    s.styles(0, 0, s.add_line(line2(14, {30, 90, 200, 255}, Cap::none, 2, 2.4)));
    apex(s, 260, 40, 25, 110);  // mitred in full: its tip is 2.31 widths out
    apex(s, 340, 40, 15, 110);  // past the limit: cut off 2.4 widths out
    s.styles(0, 0, s.add_line(line2(16, {20, 140, 60, 255}, Cap::none, 2, 3)));
    s.polygon({{60 * kPx, 220 * kPx}, {180 * kPx, 360 * kPx}, {30 * kPx, 340 * kPx}});
    s.styles(0, 0, s.add_line(line2(16, {120, 60, 160, 255}, Cap::round, 1)));
    s.polygon({{240 * kPx, 220 * kPx}, {370 * kPx, 240 * kPx}, {300 * kPx, 370 * kPx}});
    m.add(s.finish());
    m.add(place_at(1, 1));
    return finish(m);
}

std::vector<std::uint8_t> linear_rgb() {
    MovieWriter m(8, kSize, kSize, 12);
    for (int i = 0; i < 2; ++i) {
        auto g = linear_gradient(gradient_box(200 * kPx, 100 * kPx, 360 * kPx, 360 * kPx),
                                 {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 255}}, {255, {0, 0, 255, 255}}});
        g.linear_rgb = i == 1;
        m.add(rect(static_cast<std::uint16_t>(1 + i), 20, 20 + 190 * i, 380, 190 + 190 * i, g, 4));
        m.add(place_at(static_cast<std::uint16_t>(1 + i), static_cast<std::uint16_t>(1 + i)));
    }
    return finish(m);
}

std::vector<std::uint8_t> filters() {
    MovieWriter m(8, kSize, kSize, 12);
    m.add(rect(1, 0, 0, 400, 400, solid({230, 230, 210, 255})));
    ShapeWriter hand(2, 3);
    hand.styles(0, hand.add_fill(solid({40, 40, 60, 255})), 0);
    // The hand points up from its pivot at the origin, so the placement's rotation turns it about
    // its base.
    hand.polygon(
        {{-8 * kPx, 20 * kPx}, {-4 * kPx, -130 * kPx}, {0, -150 * kPx}, {4 * kPx, -130 * kPx}, {8 * kPx, 20 * kPx}});
    m.add(hand.finish());
    m.add(place_at(1, 1));
    Filter shadow;
    shadow.color = {0, 0, 0, 150};
    shadow.blur_x = shadow.blur_y = 6;
    shadow.angle = std::numbers::pi / 4;
    shadow.distance = 8;
    shadow.passes = 1;
    Filter glow;
    glow.kind = Filter::Kind::glow;
    glow.color = {255, 200, 0, 255};
    glow.blur_x = glow.blur_y = 10;
    glow.strength = 2;
    glow.passes = 1;
    Place a;
    a.depth = 2;
    a.character = 2;
    a.matrix = scaled(1, 1, 130, 220, -0.6);
    a.filters = {shadow};
    m.add(place_object(a));
    // b copies a, then replaces only its depth, matrix (turned 0.8 rad at x 270) and filters.
    Place b = a;
    b.depth = 3;
    b.matrix = scaled(1, 1, 270, 220, 0.8);
    b.filters = {glow};
    m.add(place_object(b));
    return finish(m);
}

// A square that turns into a wider, tilted quadrilateral and from red to
// blue over five frames.
std::vector<std::uint8_t> morph() {
    MovieWriter m(8, kSize, kSize, 12);
    auto px = [](double v) { return static_cast<std::int32_t>(v * kPx); };
    MorphQuad start{{{{px(60), px(60)}, {px(160), px(60)}, {px(160), px(160)}, {px(60), px(160)}}}, {220, 40, 40, 255}};
    MorphQuad end{{{{px(180), px(200)}, {px(360), px(240)}, {px(340), px(360)}, {px(200), px(340)}}},
                  {40, 60, 220, 200}};
    m.add(define_morph_quad(1, start, end));
    for (int i = 0; i < 5; ++i) {
        Place p;
        p.depth = 1;
        // The ratio takes the values 0, 16383, 32767, 49151 and 65535 over the five frames. Only
        // the first placement names the character; the later ones move it and change only its
        // ratio.
        p.ratio = static_cast<std::uint16_t>(65535 * i / 4);
        if (i == 0) p.character = 1;
        else p.move = true;
        m.add(place_object(p));
        m.show_frame();
    }
    return m.finish(false);
}

}  // namespace

std::vector<NamedMovie> feature_movies() {
    std::vector<NamedMovie> out{
        {"bitmap-fills", bitmap_fills()},       {"mask", mask_movie(false)},
        {"mask-moving", mask_movie(true)},      {"strokes", strokes()},
        {"gradient-linear-rgb", linear_rgb()},  {"filters", filters()},
        {"text-static", text_static_movie()},   {"text-edit", text_edit_movie()},
        {"text-device", text_device_movie()},   {"text-box", text_box_movie()},
        {"text-kerning", text_kerning_movie()}, {"morph", morph(), 5},
    };
    // An 8 x 8 trial encode checks for a working encoder before the full JPEG movie is built.
    if (!encode_jpeg(soft(8, 8), 90).empty()) out.push_back({"bitmap-jpeg", bitmap_jpeg()});
    return out;
}

}  // namespace tavrin::swf::writer
