// Laying out label text on Windows: paragraphs, directions, lines broken
// between words, and the glyphs' outlines filled with cairo.
#include "text_engine.h"

#include <usp10.h>

#include <algorithm>
#include <cmath>

#include "glyph_outline.h"
#include "message_map.h"

namespace tavrin::platform::win32 {

namespace {

// Layouts held at most before layout_for evicts the least recently used one.
constexpr std::size_t kCachedLayouts = 32;

bool is_rtl(char16_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}
bool is_ltr(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0xC0 && c < 0x0590); }

// A paragraph runs right to left when its first strong character does.
bool paragraph_rtl(std::u16string_view s) {
    for (char16_t c : s) {
        if (is_rtl(c)) return true;
        if (is_ltr(c)) return false;
    }
    return false;
}

// Each CR LF pair, and a lone CR or LF, ends a paragraph.
std::vector<std::u16string> paragraphs(const std::u16string& s) {
    // An empty string still yields one empty paragraph, and a trailing newline an empty last one.
    std::vector<std::u16string> out(1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' || s[i] == u'\n') {
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
            out.emplace_back();
        } else {
            out.back() += s[i];
        }
    }
    return out;
}

}  // namespace

// Itemizes, orders and shapes like the cairo-font path, but every advance and offset is rounded to
// whole pixels before use. A line's width is therefore a whole number, and it can differ from the
// unrounded sum by up to half a pixel per glyph.
TextEngine::Line TextEngine::shape(const Font& font, std::u16string_view text) {
    Line line;
    if (text.empty()) return line;
    const int len = static_cast<int>(text.size());
    const auto* wtext = reinterpret_cast<const WCHAR*>(text.data());
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    state.uBidiLevel = paragraph_rtl(text) ? 1 : 0;
    std::vector<SCRIPT_ITEM> items(static_cast<std::size_t>(len) + 2);
    int count = 0;
    // Fallback when itemizing fails: one run over all units at the paragraph's level.
    if (ScriptItemize(wtext, len, len + 1, &control, &state, items.data(), &count) != S_OK || count < 1) {
        count = 1;
        items[0].iCharPos = 0;
        items[0].a.s.uBidiLevel = state.uBidiLevel;
        items[1].iCharPos = len;
    }
    std::vector<BYTE> levels(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) levels[i] = static_cast<BYTE>(items[i].a.s.uBidiLevel);
    std::vector<int> visual(static_cast<std::size_t>(count));
    // Runs are reordered from their levels: levels {0, 1, 1} give visual order {0, 2, 1}, the
    // right-to-left pair reversed.
    ScriptLayout(count, levels.data(), visual.data(), nullptr);

    double pen = 0;
    hb_buffer_t* buf = hb_buffer_create();
    for (int v = 0; v < count; ++v) {
        const int i = visual[v];
        const int start = items[i].iCharPos, end = items[i + 1].iCharPos;
        hb_buffer_clear_contents(buf);
        // Only the run's units are added, with the whole line as shaping context.
        hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(text.data()), len, static_cast<unsigned>(start),
                            end - start);
        hb_buffer_set_direction(buf, (levels[i] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(font.hb, buf, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
        // Whole pixels for every advance and offset, as the Linux build
        // places its glyphs: the same letters land on the same columns.
        for (unsigned g = 0; g < n; ++g) {
            // With a scale of 0.006, an advance of 1100 units is 6.6 pixels and moves the pen by
            // 7.
            line.glyphs.push_back({info[g].codepoint, pen + std::round(pos[g].x_offset * font.scale),
                                   -std::round(pos[g].y_offset * font.scale)});
            pen += std::round(pos[g].x_advance * font.scale);
        }
    }
    hb_buffer_destroy(buf);
    line.width = pen;
    return line;
}

// Without a positive wrap width the paragraph is one line. Otherwise it is greedy: at width 60,
// with prefixes "ab", "ab cd" and "ab cd ef" measuring 20, 45 and 70, the lines are "ab cd" and
// "ef"; a single word wider than the limit still gets its own line.
std::vector<TextEngine::Line> TextEngine::break_paragraph(const Font& font, std::u16string_view para, int wrap_width) {
    std::vector<Line> out;
    if (wrap_width <= 0) {
        out.push_back(shape(font, para));
        return out;
    }
    // Greedy: as many whole words as fit; a line holds at least one word.
    std::size_t start = 0;
    // The comparison is <= so that an empty paragraph still produces one empty line.
    while (start <= para.size()) {
        std::size_t best = std::u16string_view::npos;
        Line best_line;
        std::size_t search = start;
        for (;;) {
            std::size_t end = para.find(u' ', search);
            std::size_t stop = end == std::u16string_view::npos ? para.size() : end;
            Line candidate = shape(font, para.substr(start, stop - start));
            if (best != std::u16string_view::npos && candidate.width > wrap_width) break;
            best = stop;
            best_line = std::move(candidate);
            if (end == std::u16string_view::npos) break;
            search = end + 1;
        }
        out.push_back(std::move(best_line));
        if (best >= para.size()) break;
        // Skips the breaking space; the loop below skips any that follow.
        start = best + 1;
        while (start < para.size() && para[start] == u' ') ++start;
    }
    return out;
}

// The cache key is the wrap width, the FontSpec and the exact UTF-8 text; a hit only bumps
// last_use, and a miss evicts the least recently used entry once 32 are held.
const TextEngine::Layout& TextEngine::layout_for(const TextBlock& text, int wrap_width) {
    ++tick_;
    for (Layout& l : layouts_) {
        if (l.wrap_width == wrap_width && l.font == text.font && l.utf8 == text.utf8) {
            l.last_use = tick_;
            return l;
        }
    }
    if (layouts_.size() >= kCachedLayouts) {
        auto oldest = std::min_element(layouts_.begin(), layouts_.end(),
                                       [](const Layout& a, const Layout& b) { return a.last_use < b.last_use; });
        layouts_.erase(oldest);
    }
    Layout l;
    l.utf8 = text.utf8;
    l.font = text.font;
    l.wrap_width = wrap_width;
    l.last_use = tick_;
    const Font& font = font_for(text.font);
    l.used = &font;
    for (const std::u16string& para : paragraphs(to_utf16(text.utf8))) {
        for (Line& line : break_paragraph(font, para, wrap_width)) l.lines.push_back(std::move(line));
    }
    layouts_.push_back(std::move(l));
    return layouts_.back();
}

// Lays out at the box width when wrapping and at width 0 otherwise. Glyph outlines are added to
// the path and filled directly, instead of being drawn through a cairo font face. Everything is
// clipped to the box between save and restore.
void TextEngine::draw(cairo_t* cr, const TextBlock& text, const PixelRect& box) {
    if (box.empty() || text.utf8.empty()) return;
    const Layout& layout = layout_for(text, text.wrap ? box.w : 0);
    const Font& font = *layout.used;
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_clip(cr);
    cairo::set_source(cr, text.color);
    // Clears any current path, so only this label's outlines get filled.
    cairo_new_path(cr);
    // Winding fill keeps overlapping contours, within one glyph or across touching glyphs, filled
    // instead of cut out.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Line& line = layout.lines[i];
        // Each line is placed by the label's alignment, whatever direction it runs in.
        double left = box.x;
        // For a box of 100 and a line of 41, centering adds floor(29.5 + 0.5) = 30.
        if (text.align == TextAlign::Center) left += std::floor((box.w - line.width) / 2.0 + 0.5);
        if (text.align == TextAlign::Right) left += std::floor(box.w - line.width + 0.5);
        // The baseline is rounded to whole pixels to match the rounded glyph positions.
        double baseline = box.y + std::round(font.ascent + static_cast<double>(i) * font.line_height);
        // A line's glyphs all go into one path, each at its line position scaled by font.scale,
        // and the cairo_fill below fills them in one pass.
        for (const cairo_glyph_t& g : line.glyphs)
            append_glyph_outline(cr, font.hb, static_cast<hb_codepoint_t>(g.index), left + g.x, baseline + g.y,
                                 font.scale);
        // Filling consumes the path, so the underline rectangle that follows starts a fresh one.
        cairo_fill(cr);
        if (text.font.underline && line.width > 0) {
            double thickness = std::max(1.0, std::round(font.em_px / 14.0));
            // A 12-pixel em gives an underline 1 pixel thick, 2 pixels below the baseline.
            cairo_rectangle(cr, left, baseline + std::round(font.em_px / 8.0), line.width, thickness);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Shares draw's cache, so measuring at the width later drawn builds the layout only once.
PixelSize TextEngine::measure(const TextBlock& text, int wrap_width) {
    const Layout& layout = layout_for(text, wrap_width);
    double width = 0;
    for (const Line& line : layout.lines) width = std::max(width, line.width);
    double height = static_cast<double>(layout.lines.size()) * layout.used->line_height;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

}  // namespace tavrin::platform::win32
