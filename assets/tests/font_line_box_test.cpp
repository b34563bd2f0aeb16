// The recitation font's line box must hold every vowel stack of the texts
// the verse labels show: nothing may be clipped at a label's top or bottom
// edge, and the marks under one line may not reach those over the next.
// The chapter title, every script row and the no-audio text are shaped
// whole, and the ink of every shaped glyph is compared with the font's
// metrics.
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

private:
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
};

// Every text the verse labels can carry.
std::vector<std::string> shown_texts() {
    std::vector<std::string> out = {"سورة تافرين", "لا يوجد الصوت"};
    for (const auto& row : tavrin::saver::kRecitationScript) out.push_back(tavrin::forms::cp1256_to_utf8(row.text_cp1256));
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

}  // namespace
