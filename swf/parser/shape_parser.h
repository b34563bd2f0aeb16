#pragma once
#include <memory>
#include <span>

#include "parser/types.h"
#include "tavrin/core/expected.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

// Parses the body of a DefineShape, DefineShape2, 3 or 4 tag. The shape
// record budget is shared across the file and counted down here.
tavrin::Expected<std::shared_ptr<const Shape>> parse_define_shape(std::span<const std::uint8_t> body,
                                                                  int version, const Limits& limits,
                                                                  std::size_t& record_budget);

}  // namespace tavrin::swf
