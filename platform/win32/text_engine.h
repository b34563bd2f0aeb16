#pragma once
// Text as labels show it on Windows: the system's fonts (and the ones the
// program registers) found through GDI, their bytes shaped with HarfBuzz so
// that Arabic joins and every vowel mark stacks as the font says, the
// directions ordered with Uniscribe, lines broken between words, and the
// glyphs' outlines filled with cairo.
#include <windows.h>

#include <cairo.h>
#include <hb.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "cairo/cairo_painter.h"
#include "tavrin/platform/platform.h"

namespace tavrin::platform::win32 {

class TextEngine final : public cairo::TextDrawer {
public:
    TextEngine();
    ~TextEngine() override;
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    void draw(cairo_t* cr, const TextBlock& text, const PixelRect& box) override;
    PixelSize measure(const TextBlock& text, int wrap_width);
    // Registers a font file with the system for this session (the font file
    // of the current directory, as AddFontResourceA takes it); the number
    // of fonts added.
    int add_font_file(const std::string& path);

private:
    struct Font {
        FontSpec spec;
        HFONT hfont = nullptr;
        hb_font_t* hb = nullptr;
        double em_px = 0, ascent = 0, line_height = 0, scale = 0;
    };
    struct Line {
        std::vector<cairo_glyph_t> glyphs;  // x from the line's left end, y from its baseline
        double width = 0;
    };
    struct Layout {
        std::string utf8;
        FontSpec font;
        int wrap_width = 0;
        const Font* used = nullptr;
        std::vector<Line> lines;
        std::uint64_t last_use = 0;
    };

    Font& font_for(const FontSpec& spec);
    Font make_font(const FontSpec& spec);
    const Layout& layout_for(const TextBlock& text, int wrap_width);
    Line shape(const Font& font, std::u16string_view text);
    std::vector<Line> break_paragraph(const Font& font, std::u16string_view para, int wrap_width);
    void drop_fonts();

    HDC dc_ = nullptr;
    std::deque<Font> fonts_;  // a deque: layouts point into it
    std::vector<Layout> layouts_;
    std::vector<std::u16string> added_families_;
    std::uint64_t tick_ = 0;
};

}  // namespace tavrin::platform::win32
