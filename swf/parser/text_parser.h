#pragma once
#include <memory>
#include <span>

#include "parser/types.h"
#include "tavrin/core/expected.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

// DefineFont (1), DefineFont2 and DefineFont3 (2, 3). Glyph records count
// against the file's shape record budget.
tavrin::Expected<std::shared_ptr<Font>> parse_define_font(std::span<const std::uint8_t> body, int version,
                                                          const Limits& limits, std::size_t& record_budget);

// The font id that a DefineFontInfo or DefineFontInfo2 tag describes.
tavrin::Expected<std::uint16_t> font_info_id(std::span<const std::uint8_t> body);
// Adds the name, style and character codes of DefineFontInfo (1) or 2.
void apply_font_info(std::span<const std::uint8_t> body, int version, Font& font);

// DefineText (1) and DefineText2 (2).
tavrin::Expected<std::shared_ptr<const StaticText>> parse_define_text(std::span<const std::uint8_t> body, int version);

tavrin::Expected<std::shared_ptr<const EditText>> parse_define_edit_text(std::span<const std::uint8_t> body);

}  // namespace tavrin::swf
