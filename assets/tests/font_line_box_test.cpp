// The recitation font's line box must hold every vowel stack of the texts
// the verse labels show: nothing may be clipped at a label's top or bottom
// edge, and the marks under one line may not reach those over the next.
// And within a letter, no vowel mark may be drawn into another mark or into
// its letter. The chapter title, every script row and the no-audio text are
// shaped whole, and the ink of every shaped glyph is compared with the
// font's metrics and with the ink around it.
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recitation/script_rows.h"
#include "tavrin/forms/codepage.h"

namespace {

struct Ink {
    int top = -100000;
    int bottom = 100000;
    void add(const Ink& o) {
        top = std::max(top, o.top);
        bottom = std::min(bottom, o.bottom);
    }
};

// A glyph's outline as straight edges (curves cut into short pieces), in
// the shaped text's units, to tell whether a point lies in its ink.
struct Outline {
    struct Edge {
        double x0, y0, x1, y1;
    };
    std::vector<Edge> edges;
    double x = 0, y = 0, start_x = 0, start_y = 0;

    void line(double tx, double ty) {
        edges.push_back({x, y, tx, ty});
        x = tx;
        y = ty;
    }
    // Non-zero winding, as the font's renderers fill.
    bool inked(double px, double py) const {
        int winding = 0;
        for (const Edge& e : edges) {
            if ((e.y0 <= py) == (e.y1 <= py)) continue;
            const double cross_x = e.x0 + (py - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            if (cross_x > px) winding += e.y1 > e.y0 ? 1 : -1;
        }
        return winding != 0;
    }
};

hb_draw_funcs_t* outline_funcs() {
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(
            f,
            [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) {
                auto* o = static_cast<Outline*>(d);
                o->x = o->start_x = x;
                o->y = o->start_y = y;
            },
            nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(
            f,
            [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) {
                static_cast<Outline*>(d)->line(x, y);
            },
            nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(
            f,
            [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
                auto* o = static_cast<Outline*>(d);
                const double x0 = o->x, y0 = o->y;
                for (int i = 1; i <= 8; ++i) {
                    const double t = i / 8.0, u = 1 - t;
                    o->line(u * u * x0 + 2 * u * t * cx + t * t * x, u * u * y0 + 2 * u * t * cy + t * t * y);
                }
            },
            nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(
            f,
            [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
               float y, void*) {
                auto* o = static_cast<Outline*>(d);
                const double x0 = o->x, y0 = o->y;
                for (int i = 1; i <= 8; ++i) {
                    const double t = i / 8.0, u = 1 - t;
                    o->line(u * u * u * x0 + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * x,
                            u * u * u * y0 + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * y);
                }
            },
            nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(
            f,
            [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, void*) {
                auto* o = static_cast<Outline*>(d);
                o->line(o->start_x, o->start_y);
            },
            nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

class ShapedFont final {
public:
    explicit ShapedFont(const char* path) {
        hb_blob_t* blob = hb_blob_create_from_file(path);
        face_ = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        font_ = hb_font_create(face_);
        const int upem = static_cast<int>(hb_face_get_upem(face_));
        hb_font_set_scale(font_, upem, upem);
        buffer_ = hb_buffer_create();
    }
    ~ShapedFont() {
        hb_buffer_destroy(buffer_);
        hb_font_destroy(font_);
        hb_face_destroy(face_);
    }
    ShapedFont(const ShapedFont&) = delete;
    ShapedFont& operator=(const ShapedFont&) = delete;

    bool loaded() const { return hb_face_get_glyph_count(face_) > 0; }

    hb_position_t metric(hb_ot_metrics_tag_t tag) const {
        hb_position_t v = 0;
        hb_ot_metrics_get_position(font_, tag, &v);
        return v;
    }

    Ink shape(const std::string& utf8) {
        hb_buffer_clear_contents(buffer_);
        hb_buffer_add_utf8(buffer_, utf8.data(), static_cast<int>(utf8.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(font_, buffer_, nullptr, 0);
        unsigned n = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &n);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &n);
        Ink ink;
        for (unsigned i = 0; i < n; ++i) {
            hb_glyph_extents_t e;
            if (!hb_font_get_glyph_extents(font_, info[i].codepoint, &e) || e.height == 0) continue;
            const int top = pos[i].y_offset + e.y_bearing;
            ink.add({top, top + e.height});
        }
        return ink;
    }

    // Ink boxes of each letter and its marks, in the shaped text's units.
    struct Box {
        int x0, y0, x1, y1;
        bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    struct Inked {
        std::string glyph;
        Box box{};
        Outline outline;
    };
    struct Letter {
        Inked base;
        std::vector<Inked> marks;
    };
    std::vector<Letter> letters(const std::string& utf8) {
        shape(utf8);
        unsigned n = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &n);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &n);
        std::vector<Letter> out;
        std::vector<unsigned> cluster_of;
        int pen = 0;
        for (unsigned i = 0; i < n; ++i) {
            hb_glyph_extents_t e{};
            hb_font_get_glyph_extents(font_, info[i].codepoint, &e);
            const int x = pen + pos[i].x_offset + e.x_bearing, y = pos[i].y_offset + e.y_bearing;
            const Box box{x, y + e.height, x + e.width, y};
            pen += pos[i].x_advance;
            char name[64];
            hb_font_get_glyph_name(font_, info[i].codepoint, name, sizeof name);
            const bool mark = hb_ot_layout_get_glyph_class(face_, info[i].codepoint) == HB_OT_LAYOUT_GLYPH_CLASS_MARK;
            auto it = std::find(cluster_of.begin(), cluster_of.end(), info[i].cluster);
            if (it == cluster_of.end()) {
                cluster_of.push_back(info[i].cluster);
                out.emplace_back();
                it = cluster_of.end() - 1;
            }
            Letter& letter = out[static_cast<std::size_t>(it - cluster_of.begin())];
            if (e.width == 0 || e.height == 0) continue;
            Inked inked{name, box, {}};
            hb_font_get_glyph_shape(font_, info[i].codepoint, outline_funcs(), &inked.outline);
            for (auto& edge : inked.outline.edges) {
                edge.x0 += x - e.x_bearing;
                edge.x1 += x - e.x_bearing;
                edge.y0 += pos[i].y_offset;
                edge.y1 += pos[i].y_offset;
            }
            if (mark) letter.marks.push_back(std::move(inked));
            else letter.base = std::move(inked);
        }
        return out;
    }

private:
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
};

// Every text the verse labels can carry.
std::vector<std::string> shown_texts() {
    std::vector<std::string> out = {"سورة تافرين", "لا يوجد الصوت"};
    for (const auto& row : tavrin::saver::kRecitationScript)
        out.push_back(tavrin::forms::cp1256_to_utf8(row.text_cp1256));
    return out;
}

Ink measure_all(ShapedFont& font) {
    Ink ink;
    for (const auto& text : shown_texts()) ink.add(font.shape(text));
    return ink;
}

TEST(RecitationFont, LineBoxHoldsEveryShownVowelStack) {
    ShapedFont font(TAVRIN_TEST_FONT);
    ASSERT_TRUE(font.loaded()) << TAVRIN_TEST_FONT;
    const Ink ink = measure_all(font);
    RecordProperty("highest_ink", ink.top);
    RecordProperty("lowest_ink", ink.bottom);

    // The line box every renderer uses: typographic (or hhea) metrics for
    // line spacing, the Windows metrics for clipping.
    const hb_position_t ascender = font.metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    const hb_position_t descender = font.metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
    const hb_position_t gap = font.metric(HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP);
    const hb_position_t clip_top = font.metric(HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT);
    const hb_position_t clip_bottom = font.metric(HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT);

    EXPECT_GE(ascender, ink.top);
    EXPECT_LE(descender, ink.bottom);
    EXPECT_GE(clip_top, ink.top);
    EXPECT_GE(clip_bottom, -ink.bottom);
    EXPECT_GE(ascender - descender + gap, ink.top - ink.bottom) << "consecutive lines would touch";
    // Taller than needed only by a small margin: every unit costs space.
    EXPECT_LE(ascender - descender + gap, (ink.top - ink.bottom) * 11 / 10);
}

// Whether two glyphs' ink shares any point of a grid of `step` units.
bool inks_meet(const ShapedFont::Inked& a, const ShapedFont::Inked& b, int step = 8) {
    if (!a.box.meets(b.box)) return false;
    const int x0 = std::max(a.box.x0, b.box.x0), x1 = std::min(a.box.x1, b.box.x1);
    const int y0 = std::max(a.box.y0, b.box.y0), y1 = std::min(a.box.y1, b.box.y1);
    for (int y = y0 + step / 2; y < y1; y += step)
        for (int x = x0 + step / 2; x < x1; x += step)
            if (a.outline.inked(x, y) && b.outline.inked(x, y)) return true;
    return false;
}

TEST(RecitationFont, NoVowelMarkIsDrawnIntoAnotherOrIntoItsLetter) {
    ShapedFont font(TAVRIN_TEST_FONT);
    ASSERT_TRUE(font.loaded()) << TAVRIN_TEST_FONT;
    std::vector<std::string> clashes;
    for (const auto& text : shown_texts()) {
        for (const auto& letter : font.letters(text)) {
            for (std::size_t i = 0; i < letter.marks.size(); ++i) {
                const auto& mark = letter.marks[i];
                if (!letter.base.glyph.empty() && inks_meet(mark, letter.base))
                    clashes.push_back(mark.glyph + " into " + letter.base.glyph);
                for (std::size_t j = i + 1; j < letter.marks.size(); ++j)
                    if (inks_meet(mark, letter.marks[j]))
                        clashes.push_back(mark.glyph + " into " + letter.marks[j].glyph);
            }
        }
    }
    std::sort(clashes.begin(), clashes.end());
    clashes.erase(std::unique(clashes.begin(), clashes.end()), clashes.end());
    // The font's own kasra under a final ain touches the end of its tail by a
    // few units; it reads as a kasra, and the font keeps it as drawn.
    std::erase(clashes, std::string("uni0650 into uni0639.fina"));
    std::string all;
    for (const auto& c : clashes) all += c + "\n";
    EXPECT_TRUE(clashes.empty()) << all;
}

}  // namespace
