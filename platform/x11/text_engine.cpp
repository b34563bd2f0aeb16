#include "text_engine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "back_buffer.h"

namespace tavrin::platform::x11 {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Enough for every label of a window and a few captions back; the shaping a
// repaint saves is the costly part, the memory of a layout is small.
constexpr std::size_t kCachedLayouts = 32;
// Labels up to this size keep their ink (a byte a pixel): the credit line and
// the band, not the verse block.
constexpr long long kInkPixels = 256 * 1024;

// Within one run glyphs that overlap are added up before they are drawn, as
// the ink picture adds them; separate runs and an underline are drawn over
// one another, which differs where partly covered pixels meet.
bool one_run(PangoLayout* layout, const FontSpec& font) {
    if (font.underline || pango_layout_get_line_count(layout) != 1) return false;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    return line && line->runs && !line->runs->next;
}

double pixel_size(float points) {
    // Sizes are points at 96 dots per inch, the resolution the forms were laid out for.
    return std::max(1.0, static_cast<double>(points) * 96.0 / 72.0);
}

}  // namespace

std::string family_list(const std::string& face) {
    if (face.empty()) return "Sans";
    const std::string l = lower(face);
    // The Arabic faces that come with Windows are not here; Amiri is the
    // closest installed Naskh face. A font the program registers itself under
    // one of these names still wins, because it comes first in the list.
    if (l == "simplified arabic" || l == "traditional arabic" || l == "arabic typesetting" ||
        l == "simplified arabic fixed")
        return face + ",Amiri";
    return face;
}

std::string normalize_breaks(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            out += '\n';
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

TextEngine::TextEngine() {
    // A font map of our own rather than pango's process-wide default, so that
    // registering a font can tell exactly this map to reread fontconfig.
    map_ = pango_cairo_font_map_new();
    reset_context();
}

TextEngine::~TextEngine() {
    drop_layouts();
    if (context_) g_object_unref(context_);
    if (map_) g_object_unref(map_);
}

void TextEngine::release(CachedLayout& e) {
    g_object_unref(e.layout);
    if (e.ink) cairo_surface_destroy(e.ink);
}

void TextEngine::drop_layouts() {
    for (auto& e : layouts_) release(e);
    layouts_.clear();
}

void TextEngine::reset_context() {
    // Layouts hold the context and the fonts it chose: a new context (after a
    // font was registered) must not draw with the old choices.
    drop_layouts();
    if (context_) g_object_unref(context_);
    context_ = pango_font_map_create_context(map_);
    pango_cairo_context_set_resolution(context_, 96.0);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Unhinted metrics keep measured and drawn widths the same whatever the target.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
}

TextEngine::CachedLayout& TextEngine::layout_for(const TextBlock& text, int wrap_width) {
    // Labels repaint far more often than their text changes (the ticker ten
    // times a second, the clock's neighbours once a second, five layers of
    // the same caption in different colours), and shaping is the costly part.
    for (auto& e : layouts_) {
        if (e.wrap_width == wrap_width && e.font == text.font && e.utf8 == text.utf8) {
            e.last_use = ++tick_;
            return e;
        }
    }
    if (layouts_.size() >= kCachedLayouts) {
        auto oldest =
            std::min_element(layouts_.begin(), layouts_.end(),
                             [](const CachedLayout& a, const CachedLayout& b) { return a.last_use < b.last_use; });
        release(*oldest);
        layouts_.erase(oldest);
    }
    PangoLayout* layout = make_layout(text, wrap_width);
    layouts_.push_back({text.utf8, text.font, wrap_width, layout, ++tick_, {}, TextAlign::Left, nullptr});
    return layouts_.back();
}

PangoLayout* TextEngine::make_layout(const TextBlock& text, int wrap_width) {
    ++layouts_made_;
    PangoLayout* layout = pango_layout_new(context_);
    gchar* valid = g_utf8_make_valid(text.utf8.c_str(), static_cast<gssize>(text.utf8.size()));
    std::string s = normalize_breaks(valid);
    g_free(valid);
    pango_layout_set_text(layout, s.c_str(), static_cast<int>(s.size()));

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family_list(text.font.face).c_str());
    pango_font_description_set_absolute_size(desc, pixel_size(text.font.size_pt) * PANGO_SCALE);
    pango_font_description_set_weight(desc, text.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, text.font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);

    if (text.font.underline) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    if (wrap_width > 0) {
        pango_layout_set_width(layout, wrap_width * PANGO_SCALE);
        // Words are kept whole where they fit; a word longer than the line is
        // broken between characters instead of running out of the box.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    return layout;
}

void TextEngine::draw(cairo_t* cr, const TextBlock& text, const PixelRect& box) {
    if (box.empty() || text.utf8.empty()) return;
    CachedLayout& e = layout_for(text, text.wrap ? box.w : 0);
    const PixelSize size{box.w, box.h};
    const bool again = e.drawn_size == size && e.drawn_align == text.align;
    if (!again && e.ink) {
        cairo_surface_destroy(e.ink);
        e.ink = nullptr;
    }
    e.drawn_size = size;
    e.drawn_align = text.align;
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_clip(cr);
    set_source(cr, text.color);
    if (again && !e.ink && static_cast<long long>(box.w) * box.h <= kInkPixels && one_run(e.layout, text.font))
        e.ink = make_ink(e.layout, text.align, size);
    if (e.ink) cairo_mask_surface(cr, e.ink, box.x, box.y);
    else show_lines(cr, e.layout, text.align, box);
    cairo_restore(cr);
}

cairo_surface_t* TextEngine::make_ink(PangoLayout* layout, TextAlign align, PixelSize size) {
    // Glyphs added into an alpha picture are what cairo itself builds to
    // composite overlapping glyphs, so the text drawn through it is the same
    // to the pixel, wherever the box is put (boxes lie on whole pixels).
    cairo_surface_t* ink = cairo_image_surface_create(CAIRO_FORMAT_A8, size.w, size.h);
    cairo_t* cr = cairo_create(ink);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    show_lines(cr, layout, align, {0, 0, size.w, size.h});
    cairo_destroy(cr);
    cairo_surface_flush(ink);
    return ink;
}

void TextEngine::show_lines(cairo_t* cr, PangoLayout* layout, TextAlign align, const PixelRect& box) {
    // Each line is placed in the box by the label's alignment, as an absolute
    // left, centre or right, whatever direction its paragraph runs in.
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        double width = static_cast<double>(logical.width) / PANGO_SCALE;
        double left = box.x;
        if (align == TextAlign::Center) left += std::floor((box.w - width) / 2.0 + 0.5);
        if (align == TextAlign::Right) left += std::floor(box.w - width + 0.5);
        double baseline = box.y + static_cast<double>(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
        cairo_move_to(cr, left - static_cast<double>(logical.x) / PANGO_SCALE, baseline);
        pango_cairo_show_layout_line(cr, line);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
}

void TextEngine::prepare(const TextBlock& text, int wrap_width) {
    if (text.utf8.empty()) return;
    PangoLayout* layout = layout_for(text, wrap_width).layout;
    // cairo renders (and keeps) every glyph of a run that touches the target
    // at all, so one pixel does, with each run's ink placed over it.
    cairo_surface_t* pixel = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(pixel);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        if (!run) continue;  // the end of a line
        PangoRectangle ink;
        pango_glyph_string_extents(run->glyphs, run->item->analysis.font, &ink, nullptr);
        cairo_move_to(cr, -static_cast<double>(ink.x) / PANGO_SCALE, -static_cast<double>(ink.y) / PANGO_SCALE);
        pango_cairo_show_glyph_string(cr, run->item->analysis.font, run->glyphs);
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    cairo_destroy(cr);
    cairo_surface_destroy(pixel);
}

PixelSize TextEngine::measure(const TextBlock& text, int wrap_width) {
    PangoLayout* layout = layout_for(text, wrap_width).layout;
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    return {logical.width, logical.height};
}

int TextEngine::add_font_file(const std::string& path) {
    if (path.empty()) return 0;
    // fontconfig keeps the name it is given; make it independent of later
    // changes of the current directory.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return 0;
    std::string full(resolved);
    std::free(resolved);
    struct stat st {};
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;

    auto* file = reinterpret_cast<const FcChar8*>(full.c_str());
    FcFontSet* faces = FcFontSetCreate();
    int count = 0;
    unsigned int added = FcFreeTypeQueryAll(file, static_cast<unsigned int>(-1), nullptr, &count, faces);
    FcFontSetDestroy(faces);
    if (added == 0) return 0;

    FcConfig* config = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(map_));
    if (!config) config = FcConfigGetCurrent();
    if (!FcConfigAppFontAddFile(config, file)) return 0;
    // The font map caches what fontconfig told it; without this it would go
    // on choosing fonts as if the new file did not exist.
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map_));
    reset_context();
    return static_cast<int>(std::min<unsigned int>(added, INT_MAX));
}

std::string TextEngine::chosen_family(const FontSpec& font, const std::string& sample) {
    TextBlock block;
    block.utf8 = sample;
    block.font = font;
    PangoLayout* layout = layout_for(block, 0).layout;
    std::string family;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it)) {
        PangoFontDescription* desc = pango_font_describe(run->item->analysis.font);
        if (const char* f = pango_font_description_get_family(desc)) family = f;
        pango_font_description_free(desc);
    }
    pango_layout_iter_free(it);
    return family;
}

}  // namespace tavrin::platform::x11
