#pragma once
// Text as labels show it, laid out with pango over fontconfig's fonts, and
// font files that the program registers for itself at run time.
#include <cairo.h>
#include <pango/pango.h>

#include <string>

#include "tavrin/platform/platform.h"

namespace tavrin::platform::x11 {

class TextEngine final {
public:
    TextEngine();
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // Draws the text top-aligned in the box, clipped to it.
    void draw(cairo_t* cr, const TextBlock& text, const PixelRect& box);
    PixelSize measure(const TextBlock& text, int wrap_width);
    // Number of faces the file adds; 0 when it is missing or holds no font.
    int add_font_file(const std::string& path);
    // The family of the font pango picks for the first character of
    // `sample` in `font` (to check which face text really uses).
    std::string chosen_family(const FontSpec& font, const std::string& sample);

private:
    PangoLayout* layout_for(const TextBlock& text, int wrap_width);
    void reset_context();
    PangoFontMap* map_ = nullptr;
    PangoContext* context_ = nullptr;
};

// The family list handed to fontconfig for a face name: the face itself,
// then an installed look-alike for the common Windows faces.
std::string family_list(const std::string& face);

// Label text with each CR LF pair (and lone CR) made a single line feed.
std::string normalize_breaks(const std::string& utf8);

}  // namespace tavrin::platform::x11
