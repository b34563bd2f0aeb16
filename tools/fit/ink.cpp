#include "ink.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <climits>

namespace tavrin::fit {

namespace {

struct Reach {
    int top = INT_MIN, bottom = INT_MAX;
};

// Shapes one line as the text layout does (HarfBuzz, Arabic, right to left)
// and takes the ink box of every glyph where shaping put it.
Reach shape_reach(hb_font_t* font, const std::string& utf8) {
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, utf8.data(), static_cast<int>(utf8.size()), 0, static_cast<int>(utf8.size()));
    hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
    hb_buffer_set_script(buf, HB_SCRIPT_ARABIC);
    hb_buffer_set_language(buf, hb_language_from_string("ar", -1));
    hb_shape(font, buf, nullptr, 0);
    unsigned int n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    Reach r;
    for (unsigned int i = 0; i < n; ++i) {
        hb_glyph_extents_t e{};
        if (!hb_font_get_glyph_extents(font, info[i].codepoint, &e) || e.height == 0) continue;
        int top = pos[i].y_offset + e.y_bearing;
        int bottom = top + e.height;  // height is negative: y grows upward
        r.top = std::max(r.top, top);
        r.bottom = std::min(r.bottom, bottom);
    }
    hb_buffer_destroy(buf);
    return r;
}

}  // namespace

Expected<InkReach> ink_reach(const std::string& font_path, const std::vector<NamedLine>& lines) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(font_path.c_str());
    if (!blob) return Error{"cannot read " + font_path};
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);  // scale: font units
    InkReach out;
    out.units_per_em = static_cast<int>(hb_face_get_upem(face));
    hb_font_extents_t fe{};
    hb_font_get_h_extents(font, &fe);
    out.ascent = fe.ascender;
    out.descent = -fe.descender;
    out.highest = INT_MIN;
    out.lowest = INT_MIN;
    for (const NamedLine& line : lines) {
        Reach r = shape_reach(font, line.utf8);
        if (r.top > out.highest) out.highest = r.top, out.highest_in = line.name;
        if (r.bottom != INT_MAX && -r.bottom > out.lowest) out.lowest = -r.bottom, out.lowest_in = line.name;
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    if (out.units_per_em == 0 || out.highest == INT_MIN) return Error{font_path + " holds no usable font"};
    return out;
}

}  // namespace tavrin::fit
