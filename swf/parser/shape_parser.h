#pragma once
#include <functional>
#include <memory>
#include <span>

#include "parser/reader.h"
#include "parser/types.h"
#include "tavrin/core/expected.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

// Finds the bitmap a bitmap fill names (null when there is none).
using BitmapLookup = std::function<std::shared_ptr<const Bitmap>(std::uint16_t)>;

// Parses the body of a DefineShape, DefineShape2, 3 or 4 tag. The shape
// record budget is shared across the file and counted down here.
tavrin::Expected<std::shared_ptr<const Shape>> parse_define_shape(std::span<const std::uint8_t> body, int version,
                                                                  const Limits& limits, std::size_t& record_budget,
                                                                  const BitmapLookup* bitmaps = nullptr);

// Parses one glyph of a font (a SHAPE: edge records without styles).
tavrin::Expected<std::shared_ptr<const Shape>> parse_glyph_shape(std::span<const std::uint8_t> body,
                                                                 const Limits& limits, std::size_t& record_budget);

// Reads a SHAPE (bit counts and edge records, no new style sets) from `r`
// into `shape.records`, as a morph shape stores its start and end.
tavrin::Expected<bool> read_shape_edges(Reader& r, const Limits& limits, std::size_t& record_budget, Shape& shape);

}  // namespace tavrin::swf
