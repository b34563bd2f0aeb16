// The text movies of feature_movies.h and their seven-segment font.
#include <cmath>
#include <string>

#include "tools/action_writer.h"
#include "tools/feature_movies.h"
#include "tools/media_writer.h"

namespace tavrin::swf::writer {
namespace {

// Twips per pixel: record() and the movies multiply pixel positions, sizes and heights by it, so
// 80 px becomes 1600 twips.
constexpr double kPx = 20;
// Every glyph gets this advance. record() spaces glyphs by kAdvance/1024 of the text height.
// define_font2 multiplies it by its scale, giving 12000 in a DefineFont3.
constexpr double kAdvance = 600;  // EM units
// The order here is the glyph order. segments() adds glyphs in this sequence, and record() uses
// kChars.find(c) as the glyph index, so '0'..'9' are 0..9, ':' is 10 and ' ' is 11.
const std::string kChars = "0123456789: ";

// A rectangle in font units. y is negative above the baseline, so the segments run from -800 at
// the top to 0 on the baseline.
struct Box final {
    double x0, y0, x1, y1;
};

// Segments a..g of a seven-segment digit, edge to edge without overlaps.
constexpr Box kSegments[] = {
    {100, -800, 400, -700}, {400, -800, 500, -400}, {400, -400, 500, 0},    {100, -100, 400, 0},
    {0, -400, 100, 0},      {0, -800, 100, -400},   {100, -450, 400, -350},
};
// Bit i of a digit's entry selects kSegments[i]. glyph_outline indexes this with c - '0', so only
// the characters '0'..'9' may reach it.
constexpr unsigned kDigits[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Draws one glyph as filled rectangles scaled by k. Each one uses fill style 1 on its right side
// and no line. No fill is added, because glyph() writes the edge records alone.
ShapeWriter glyph_outline(char c, double k) {
    ShapeWriter s(0, 1);
    s.styles(0, 1, 0);
    auto box = [&](const Box& b) {
        s.polygon({{b.x0 * k, b.y0 * k}, {b.x1 * k, b.y0 * k}, {b.x1 * k, b.y1 * k}, {b.x0 * k, b.y1 * k}});
    };
    // The space keeps an empty outline but still takes up a glyph slot and an advance.
    if (c == ' ') return s;
    // The colon is two 100-unit squares on the glyph's centre line.
    if (c == ':') {
        box({200, -600, 300, -500});
        box({200, -300, 300, -200});
    } else {
        for (int i = 0; i < 7; ++i)
            if (kDigits[c - '0'] & (1u << i)) box(kSegments[i]);
    }
    return s;
}

// Builds the twelve-glyph font. Version 3 and above draw the outlines 20 times larger, to match
// the finer DefineFont3 units. The same version must therefore reach define_font2.
FontWriter segments(std::uint16_t id, int version) {
    FontWriter f(id, "Segments");
    double k = version >= 3 ? 20 : 1;
    for (char c : kChars) f.add(static_cast<std::uint16_t>(c), glyph_outline(c, k), kAdvance);
    f.metrics(850, 150);
    // Pairs that only a field asking for kerning draws closer.
    f.kern('1', '1', -250);
    // define_font2 scales kerning like the advances, so these -250 and -200 become -5000 and -4000
    // in a DefineFont3.
    f.kern('7', '4', -200);
    return f;
}

// Converts pixels to twips and gives every glyph the same advance. For example, a height of 80 px
// is 1600 twips, and 600/1024 × 1600 = 937.5 rounds to 938.
TextRecord record(std::uint16_t font, Rgba color, double x_px, double y_px, double height_px, const std::string& s) {
    TextRecord r;
    r.font_id = font;
    r.color = color;
    r.x = x_px * kPx;
    r.y = y_px * kPx;
    r.height = height_px * kPx;
    auto advance = static_cast<std::int32_t>(std::lround(kAdvance / 1024 * r.height));
    for (char c : s) r.glyphs.push_back({static_cast<std::uint32_t>(kChars.find(c)), advance});
    return r;
}

// Places character id at depth with a default-constructed Matrix and no other option set.
std::vector<std::uint8_t> placed(std::uint16_t depth, std::uint16_t id) {
    Place p;
    p.depth = depth;
    p.character = id;
    p.matrix = Matrix{};
    return place_object(p);
}

// A field 360 px wide (x 20..380 px) and 90 px tall, starting at y_px, in twips. It uses font 10
// at 60 px and draws with the embedded outlines. For example, y_px 150 gives y 3000..4800.
EditText field(std::uint16_t id, double y_px, Align align, Rgba color, const std::string& text) {
    EditText t;
    t.id = id;
    t.bounds = {20 * 20, 380 * 20, static_cast<std::int32_t>(y_px * 20), static_cast<std::int32_t>((y_px + 90) * 20)};
    t.font_id = 10;
    t.height = 60 * kPx;
    t.color = color;
    t.align = align;
    t.use_outlines = true;
    t.text = text;
    return t;
}

}  // namespace

// One version argument picks both the outline scale in segments() and the tag in define_font2: 2
// writes DefineFont2, 3 writes DefineFont3.
std::vector<std::uint8_t> segment_font(std::uint16_t id, int version) {
    return segments(id, version).define_font2(version);
}

// Three copies of the same glyphs: font 10 as DefineFont2, 11 as DefineFont3 and 12 as DefineFont
// with DefineFontInfo. Each is added before any text that refers to it.
std::vector<std::uint8_t> text_static_movie() {
    MovieWriter m(8, 400, 400, 12);
    m.add(segment_font(10, 2));
    m.add(segment_font(11, 3));
    // define_font1 returns two tags, the font and then its info, and both must be added.
    for (const auto& t : segments(12, 1).define_font1()) m.add(t);
    Rect bounds{0, 400 * 20, 0, 400 * 20};
    m.add(define_text(20, bounds, {}, {record(10, {200, 30, 30, 255}, 30, 120, 80, "12:34")}));
    m.add(define_text(21, bounds, {1, 0, 0, 1, 0, 100 * kPx}, {record(11, {30, 60, 200, 255}, 30, 120, 60, "56:78")}));
    m.add(define_text(
        22, bounds, {},
        {record(12, {20, 140, 60, 255}, 60, 340, 70, "90"), record(10, {120, 60, 160, 255}, 220, 340, 40, "0:1")}, 1));
    m.add(placed(1, 20));
    m.add(placed(2, 21));
    m.add(placed(3, 22));
    m.show_frame();
    return m.finish(false);
}

// The middle field has no text of its own. Its content comes only from the frame script, which
// sets the variable "clock" that the field is bound to.
std::vector<std::uint8_t> text_edit_movie() {
    MovieWriter m(8, 400, 400, 12);
    m.add(segment_font(10, 2));
    m.add(define_edit_text(field(30, 20, Align::left, {200, 30, 30, 255}, "12:34")));
    EditText bound = field(31, 150, Align::center, {30, 60, 200, 255}, "");
    bound.variable = "clock";
    m.add(define_edit_text(bound));
    m.add(define_edit_text(field(32, 280, Align::right, {20, 140, 60, 255}, "5:06")));
    m.add(placed(1, 30));
    m.add(placed(2, 31));
    m.add(placed(3, 32));
    ActionWriter a;
    // The name is pushed before the value, the order SetVariable takes them off the stack.
    a.push({"clock", "10:08"}).op(op::SetVariable);
    m.add(do_action(a.bytes()));
    m.show_frame();
    return m.finish(false);
}

// "_sans" gets no glyphs, so define_font2 writes a font with a name and zero glyphs. The fields
// turn use_outlines off so they draw with a device font, over a white 400-pixel square at depth 1.
std::vector<std::uint8_t> text_device_movie() {
    MovieWriter m(8, 400, 400, 12);
    FontWriter sans(10, "_sans");
    m.add(sans.define_font2(2));
    ShapeWriter back(1, 3);
    // add_fill returns the 1-based style index, used here as fill1.
    back.styles(0, back.add_fill(solid({255, 255, 255, 255})), 0);
    back.polygon({{0, 0}, {400 * kPx, 0}, {400 * kPx, 400 * kPx}, {0, 400 * kPx}});
    m.add(back.finish());
    EditText a = field(30, 60, Align::left, {0, 0, 0, 255}, "Tavrin 10:08");
    a.use_outlines = false;
    a.height = 40 * kPx;
    EditText b = field(31, 200, Align::right, {160, 20, 20, 255}, "Clock");
    b.use_outlines = false;
    b.height = 40 * kPx;
    m.add(define_edit_text(a));
    m.add(define_edit_text(b));
    m.add(placed(1, 1));
    m.add(placed(2, 30));
    m.add(placed(3, 31));
    m.show_frame();
    return m.finish(false);
}

// Fields with a border (white box, black hairline) whose text overflows
// the box and is cut at its edges, one of them under a colour transform.
std::vector<std::uint8_t> text_box_movie() {
    MovieWriter m(8, 400, 400, 12);
    m.add(segment_font(10, 2));
    // field() bounds are replaced after the call. At 60 px one glyph advances about 35 px, so
    // these ten digits (about 352 px) overflow this 200 px box.
    EditText wide = field(30, 30, Align::left, {200, 30, 30, 255}, "1234567890");
    wide.bounds = {40 * 20, 240 * 20, 30 * 20, 110 * 20};
    wide.border = true;
    // A box 260 px wide and only 40 px tall, holding eight glyphs (about 281 px) at a 60 px
    // height.
    EditText low = field(31, 150, Align::right, {30, 60, 200, 255}, "12:34:56");
    low.bounds = {100 * 20, 360 * 20, 150 * 20, 190 * 20};
    low.border = true;
    // This field has no border, but its eleven glyphs (about 387 px) still exceed its 280 px
    // width.
    EditText plain = field(32, 260, Align::center, {20, 140, 60, 255}, "88:88:88:88");
    plain.bounds = {60 * 20, 340 * 20, 260 * 20, 360 * 20};
    m.add(define_edit_text(wide));
    m.add(define_edit_text(low));
    m.add(define_edit_text(plain));
    m.add(placed(1, 30));
    // Placed by hand rather than through placed() so that a colour transform can be attached.
    Place tinted;
    tinted.depth = 2;
    tinted.character = 31;
    tinted.matrix = Matrix{};
    tinted.color = ColorTransform{0.5, 1, 1, 1, 0, 0, 60, 0};
    m.add(place_object(tinted));
    m.add(placed(3, 32));
    m.show_frame();
    return m.finish(false);
}

// The same digits in a field that asks for kerning (HTML) and in one that
// does not; and a justified field whose wrapped lines fill its width.
std::vector<std::uint8_t> text_kerning_movie() {
    MovieWriter m(8, 400, 400, 12);
    m.add(segment_font(10, 2));
    // Both "1174" strings contain the kerned pairs 1-1 and 7-4, so only this HTML field should
    // draw them closer.
    EditText kerned = field(30, 20, Align::left, {200, 30, 30, 255}, "<font kerning=\"1\">1174</font>");
    kerned.html = true;
    EditText plain = field(31, 110, Align::left, {30, 60, 200, 255}, "1174");
    // Not left-aligned, so define_edit_text writes a layout block. The text is 30 px high and the
    // box reaches y 390 px, so the wrapped lines fit.
    EditText justified = field(32, 200, Align::justify, {20, 140, 60, 255}, "12 3 45 6 7 89 0 1 23 4");
    justified.height = 30 * kPx;
    justified.word_wrap = true;
    justified.multiline = true;
    justified.bounds.y_max = 390 * 20;
    m.add(define_edit_text(kerned));
    m.add(define_edit_text(plain));
    m.add(define_edit_text(justified));
    m.add(placed(1, 30));
    m.add(placed(2, 31));
    m.add(placed(3, 32));
    m.show_frame();
    return m.finish(false);
}

}  // namespace tavrin::swf::writer
