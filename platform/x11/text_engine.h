#pragma once
// Text as labels show it, laid out with pango over fontconfig's fonts, and
// font files that the program registers for itself at run time.
#include <cairo.h>
#include <pango/pango.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cairo/cairo_painter.h"
#include "tavrin/platform/platform.h"

namespace tavrin::platform::x11 {

class TextEngine final : public cairo::TextDrawer {
public:
    TextEngine();
    ~TextEngine() override;
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // Draws the text top-aligned in the box, clipped to it.
    // Laid-out text is kept for the next paint (see layout_for).
    void draw(cairo_t* cr, const TextBlock& text, const PixelRect& box) override;
    PixelSize measure(const TextBlock& text, int wrap_width);
    // Lays the text out into the cache and renders each of its glyphs once,
    // so that cairo keeps them: a later draw of it shapes and renders nothing.
    void prepare(const TextBlock& text, int wrap_width);
    // Number of faces the file adds; 0 when it is missing or holds no font.
    int add_font_file(const std::string& path);
    // The family of the font pango picks for the first character of
    // `sample` in `font` (to check which face text really uses).
    std::string chosen_family(const FontSpec& font, const std::string& sample);
    // How many layouts have been shaped so far; the rest came from the cache.
    std::size_t layouts_made() const { return layouts_made_; }

private:
    // A laid-out text and what it was laid out from. Colour and alignment are
    // not part of it: draw() applies them line by line.
    struct CachedLayout {
        std::string utf8;
        FontSpec font;
        int wrap_width;
        PangoLayout* layout;
        std::uint64_t last_use;
        // Its ink in a box of one size and alignment, for a small text drawn
        // again and again (the ticker moves ten times a second): one
        // composite instead of every glyph. Made at the second draw.
        PixelSize drawn_size;
        TextAlign drawn_align = TextAlign::Left;
        cairo_surface_t* ink = nullptr;
    };
    // The layout of the text at the wrap width, owned by the engine and valid
    // until the next call of layout_for or a change of fonts.
    CachedLayout& layout_for(const TextBlock& text, int wrap_width);
    static void show_lines(cairo_t* cr, PangoLayout* layout, TextAlign align, const PixelRect& box);
    static cairo_surface_t* make_ink(PangoLayout* layout, TextAlign align, PixelSize size);
    static void release(CachedLayout& e);
    PangoLayout* make_layout(const TextBlock& text, int wrap_width);
    void drop_layouts();
    void reset_context();
    PangoFontMap* map_ = nullptr;
    PangoContext* context_ = nullptr;
    std::vector<CachedLayout> layouts_;
    std::uint64_t tick_ = 0;
    std::size_t layouts_made_ = 0;
};

// The family list handed to fontconfig for a face name: the face itself,
// then an installed look-alike for the common Windows faces.
std::string family_list(const std::string& face);

// Label text with each CR LF pair (and lone CR) made a single line feed.
std::string normalize_breaks(const std::string& utf8);

}  // namespace tavrin::platform::x11
