#pragma once
// A text field's HTML read into characters that each carry a style: the
// tags that change how text looks (<b>, <i>, <font color size face>) nest,
// and line breaks come from <br> and paragraph ends. Plain data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "parser/types.h"

namespace tavrin::swf {

struct RunStyle final {
    Rgba color;
    double size = 240;  // twips
    bool bold = false, italic = false;
    std::string face;  // empty: the field's own font
    bool operator==(const RunStyle&) const = default;
};

struct StyledText final {
    std::vector<std::uint32_t> codes;  // code points
    std::vector<std::uint16_t> style;  // index into `styles`, one per code point
    std::vector<RunStyle> styles;      // never empty
};

// At most this many distinct styles and this deep a nesting of tags: past
// them a tag keeps the style it is in, so hostile HTML stays bounded.
inline constexpr std::size_t kMaxRunStyles = 256;
inline constexpr std::size_t kMaxTagDepth = 64;

// Reads at most `max_codes` characters; entities are decoded and unknown
// tags are dropped.
StyledText parse_html_runs(const std::string& html, const RunStyle& base, std::size_t max_codes);
// Plain text in one style.
StyledText plain_runs(const std::vector<std::uint32_t>& codes, const RunStyle& base);

}  // namespace tavrin::swf
