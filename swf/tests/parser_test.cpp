// The parser reads what the writer wrote: header, records, shapes, tags.
#include <cmath>

#include "parser/movie_parser.h"
#include "parser/reader.h"
#include "parser/records.h"
#include "tests/fixtures.h"
#include "tools/media_writer.h"

namespace tavrin::swf::testing {
namespace {

// Parses with default `Limits`. On failure it records a non-fatal failure carrying the parser's
// message and returns an empty `Movie`, so the caller's own checks fail instead of reading from an
// error result.
Movie parse_ok(const std::vector<std::uint8_t>& bytes) {
    auto m = parse_movie(bytes, Limits{});
    EXPECT_TRUE(m.ok()) << (m.ok() ? "" : m.error().message);
    return m.ok() ? std::move(m.value()) : Movie{};
}

// Runs once writing plain output and once compressed. The first byte, 'C' or 'F', shows which form
// the writer chose. Two `show_frame` calls must read back as a frame count of 2 and as two root
// frames.
TEST(SwfParser, HeaderOfPlainAndCompressedFiles) {
    for (bool compress : {false, true}) {
        MovieWriter w(6, 550, 400, 12.5);
        BitWriter bg;
        bg.rgb({1, 2, 3, 255});
        w.add(tag(TagCode::SetBackgroundColor, bg.take()));
        w.show_frame();
        w.show_frame();
        auto bytes = w.finish(compress);
        EXPECT_EQ(bytes[0], compress ? 'C' : 'F');
        Movie m = parse_ok(bytes);
        EXPECT_EQ(m.version, 6);
        EXPECT_EQ(m.compressed, compress);
        // Frame size is in twips, 20 to a pixel: 550 px gives 11000 and 400 px gives 8000.
        EXPECT_EQ(m.frame_size, (Rect{0, 11000, 0, 8000}));
        EXPECT_DOUBLE_EQ(m.frame_rate, 12.5);
        EXPECT_EQ(m.frame_count, 2);
        EXPECT_EQ(m.root.frames.size(), 2u);
        EXPECT_EQ(m.background, (Rgba{1, 2, 3, 255}));
    }
}

// The matrix, the colour transform with alpha and the rect are packed one after another and read
// back in that same order. The four scale and rotate terms are compared only within 1e-4, while
// translations, transform terms and rect edges must come back exact. The third case's rect edges
// of -2^20 and 2^20 need wide bit fields.
TEST(SwfParser, RecordsRoundTrip) {
    struct Case {
        Matrix m;
        ColorTransform cx;
        Rect r;
    } cases[] = {
        {{}, {}, {0, 0, 0, 0}},
        {{1.5, 0, 0, -2.25, -300, 4000}, {0.5, 1, 1, 0.25, 0, -20, 255, 0}, {-100, 100, -1, 1}},
        {{0.7071, 0.7071, -0.7071, 0.7071, 1, -1}, {1, 1, 1, 1, 10, 20, 30, -40}, {-1 << 20, 1 << 20, 5, 6}},
    };
    for (const auto& c : cases) {
        BitWriter w;
        w.matrix(c.m);
        w.cxform(c.cx, true);
        w.rect(c.r);
        auto bytes = w.take();
        Reader r(bytes);
        Matrix m = read_matrix(r);
        ColorTransform cx = read_cxform(r, true);
        Rect rect = read_rect(r);
        ASSERT_FALSE(r.failed());
        EXPECT_NEAR(m.a, c.m.a, 1e-4);
        EXPECT_NEAR(m.b, c.m.b, 1e-4);
        EXPECT_NEAR(m.c, c.m.c, 1e-4);
        EXPECT_NEAR(m.d, c.m.d, 1e-4);
        EXPECT_EQ(m.tx, c.m.tx);
        EXPECT_EQ(m.ty, c.m.ty);
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(rect, c.r);
        // Nothing left over shows the reader used every byte the writer produced, so no field was
        // read short or long.
        EXPECT_EQ(r.remaining(), 0u);
    }
}

// Shape versions 1 to 4 each get three fills and one line. Only version 4 is given a focal value
// (-0.5) and must read it back as a focal gradient; the others stay plain radial. From version 2 a
// `new_styles` change adds a second style set.
TEST(SwfParser, ShapesOfEveryVersionWithGradientsAndStyleChanges) {
    for (int version : {1, 2, 3, 4}) {
        ShapeWriter s(5, version);
        s.add_fill(solid({10, 20, 30, 255}));
        s.add_fill(linear_gradient(gradient_box(0, 0, 100, 100), {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}));
        s.add_fill(radial_gradient(gradient_box(0, 0, 100, 100),
                                   {{0, {1, 1, 1, 255}}, {128, {2, 2, 2, 255}}, {255, {3, 3, 3, 255}}},
                                   version == 4 ? -0.5 : 0));
        LineStyle l;
        l.width = 40;
        l.color = {9, 9, 9, 255};
        s.add_line(l);
        s.styles(1, 2, 1);
        s.move_to(0, 0);
        s.line_to(100, 0);    // horizontal
        s.line_to(100, 100);  // vertical
        s.line_to(0, 50);     // general
        s.curve_to(-50, 25, 0, 0);
        if (version >= 2) {
            s.new_styles();
            s.add_fill(solid({7, 7, 7, 255}));
            s.styles(0, 1, 0);
            s.circle(500, 500, 100);
        }
        // The shape is only defined, never placed, yet it must still land in the dictionary under
        // id 5.
        Movie m = parse_ok(movie(10, 10, {s.finish()}));
        ASSERT_EQ(m.dictionary.count(5), 1u) << "version " << version;
        const Shape& shape = *std::get<std::shared_ptr<const Shape>>(m.dictionary.at(5));
        EXPECT_EQ(shape.version, version);
        ASSERT_EQ(shape.style_sets.size(), version >= 2 ? 2u : 1u);
        const auto& fills = shape.style_sets[0].fills;
        ASSERT_EQ(fills.size(), 3u);
        EXPECT_EQ(fills[0].color, (Rgba{10, 20, 30, 255}));
        EXPECT_EQ(fills[1].kind, FillKind::linear);
        EXPECT_EQ(fills[1].stops.size(), 2u);
        EXPECT_EQ(fills[2].kind, version == 4 ? FillKind::focal : FillKind::radial);
        if (version == 4) {
            EXPECT_DOUBLE_EQ(fills[2].focal, -0.5);
        }
        EXPECT_EQ(shape.style_sets[0].lines.at(0).width, 40);
        // The edges end where the writer put them, in absolute twips.
        const auto& recs = shape.records;
        ASSERT_GE(recs.size(), 6u);  // style change, move, three lines, a curve
        EXPECT_TRUE(recs[1].move);
        EXPECT_EQ(recs[2].kind, ShapeRecord::Kind::line);
        EXPECT_EQ(recs[2].x, 100);
        EXPECT_EQ(recs[3].y, 100);
        EXPECT_EQ(recs[4].y, 50);
        EXPECT_EQ(recs[5].kind, ShapeRecord::Kind::curve);
        // The curve was written as `curve_to(-50, 25, 0, 0)`, so its control point lies at x -50
        // and it ends back at x 0.
        EXPECT_EQ(recs[5].cx, -50);
        EXPECT_EQ(recs[5].x, 0);
    }
}

// The unknown tag 777 and its five bytes must not fail the parse. The definitions and the label
// add no frame tags ahead of the placement, which is why the root frame's first tag is the
// `PlaceObject`. The label is kept on the frame itself.
TEST(SwfParser, PlacementsSpritesLabelsAndUnknownTags) {
    TimelineWriter sprite;
    sprite.add(place(1, 1));
    sprite.show_frame();
    sprite.add(remove_object(1));
    sprite.show_frame();
    Place p;
    p.depth = 3;
    p.character = 2;
    p.matrix = translate(20, 40);
    p.color = ColorTransform{1, 1, 1, 0.5, 0, 0, 0, 0};
    p.ratio = 7;
    p.name = "clip";
    p.visible = false;  // written as PlaceObject3
    Movie m = parse_ok(movie(10, 10,
                             {rect_shape(1, 0, 0, 1, 1, {}), tag(777, {1, 2, 3, 4, 5}), define_sprite(2, sprite),
                              frame_label("start"), place_object(p)}));
    const Sprite& s = *std::get<std::shared_ptr<const Sprite>>(m.dictionary.at(2));
    EXPECT_EQ(s.timeline.frames.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<RemoveObject>(s.timeline.frames[1].tags.at(0)));
    ASSERT_EQ(m.root.frames.size(), 1u);
    EXPECT_EQ(m.root.frames[0].label, "start");
    const auto& po = std::get<PlaceObject>(m.root.frames[0].tags.at(0));
    EXPECT_EQ(po.depth, 3);
    EXPECT_EQ(po.character, 2);
    EXPECT_EQ(po.matrix->tx, 20);
    EXPECT_EQ(po.color->a_mult, 0.5);
    EXPECT_EQ(po.ratio, 7);
    EXPECT_EQ(po.name, "clip");
    EXPECT_EQ(po.visible, false);
}

// Font layout: advances are unsigned 16-bit EM units, so a glyph can move
// the pen more than 32767 units; a field's indent is signed.
TEST(SwfParser, FontAdvancesAreUnsignedAndFieldIndentsSigned) {
    // An advance of 40000 is past 32767. Read as signed it would come back as 40000 - 65536 =
    // -25536, so reading back 40000 shows it was read unsigned. The indent of -200 must keep its
    // sign.
    FontWriter f(1, "Wide");
    ShapeWriter dot(0);
    dot.polygon({{0, 0}, {100, 0}, {100, -100}});
    f.add('a', dot, 40000);
    EditText t;
    t.id = 2;
    t.bounds = {0, 2000, 0, 400};
    t.font_id = 1;
    t.indent = -200;
    Movie m = parse_ok(movie(10, 10, {f.define_font2(2), define_edit_text(t)}));
    const Font& font = *std::get<std::shared_ptr<const Font>>(m.dictionary.at(1));
    ASSERT_EQ(font.advances.size(), 1u);
    EXPECT_EQ(font.advances[0], 40000);
    EXPECT_EQ(std::get<std::shared_ptr<const EditText>>(m.dictionary.at(2))->indent, -200);
}

}  // namespace
}  // namespace tavrin::swf::testing
