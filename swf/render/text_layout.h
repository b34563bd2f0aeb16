#pragma once
// Lays out texts into what the renderer draws: glyph shapes of embedded
// fonts placed on their baselines, and runs of device text (fonts without
// glyphs) drawn with a sans face. Plain data, no drawing.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "parser/types.h"

namespace tavrin::swf {

// A run of text in a device font, in the text's own space (twips).
struct DeviceText final {
    std::string utf8;
    double x = 0, y = 0;  // baseline start (left) or the edge `align` names
    // A line of a text field: y is the top of the field's first line, and
    // the baseline follows from the face's own ascent and line height.
    int line = -1;
    double leading = 0;  // twips between lines
    double size = 240;   // twips
    Rgba color;
    Align align = Align::left;  // right: x is the right end; center: the middle
    double left = -1e300;       // a line never starts left of this
    bool bold = false, italic = false;
    double justify_width = 0;  // > 0: a justified line, its spaces widened to fill this width
    bool follows = false;      // starts where the run before it on its line ended
    bool operator==(const DeviceText&) const = default;
};

struct PlacedGlyph final {
    const Shape* glyph = nullptr;
    Matrix matrix;  // glyph EM space -> text space
    Rgba color;
};

struct TextLayout final {
    const EditText* field = nullptr;  // a text field's box clips the text (and has its border)
    std::vector<PlacedGlyph> glyphs;
    std::vector<DeviceText> device;
};

// The gap a text field keeps between its box and its text, in twips.
inline constexpr double kFieldGutter = 40;

// Texts longer than this are cut: a field bound to a runaway string
// stays cheap to draw.
inline constexpr std::size_t kMaxGlyphsPerText = 4096;

TextLayout layout_static_text(const StaticText& text, const Movie& movie);
TextLayout layout_edit_text(const EditText& field, const std::string& text, const Movie& movie);

// Decodes UTF-8 leniently, at most kMaxGlyphsPerText code points.
std::vector<std::uint32_t> code_points(const std::string& s);

// The text a field shows for a value of HTML: tags dropped (line breaks
// for <br> and paragraph ends), the common entities decoded.
std::string html_to_text(const std::string& html);
// Whether a field's HTML turns kerning on (a tag with kerning="1").
bool html_asks_kerning(const std::string& html);

}  // namespace tavrin::swf
