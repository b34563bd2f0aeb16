#pragma once
#include <memory>
#include <span>

#include "parser/shape_parser.h"
#include "parser/types.h"
#include "tavrin/core/expected.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

// Parses the body of a DefineMorphShape (version 1) or DefineMorphShape2
// (version 2) tag. Its records count against the file's shape record budget.
tavrin::Expected<std::shared_ptr<const MorphShape>> parse_define_morph_shape(std::span<const std::uint8_t> body,
                                                                             int version, const Limits& limits,
                                                                             std::size_t& record_budget,
                                                                             const BitmapLookup& bitmaps);

}  // namespace tavrin::swf
