#pragma once
#include <cstddef>
#include <memory>
#include <span>

#include "parser/types.h"
#include "tavrin/core/expected.h"

namespace tavrin::swf {

enum class BitmapTag : std::uint8_t { bits, jpeg2, jpeg3, lossless, lossless2 };

// Bodies of DefineBits (with the movie's JPEGTables), DefineBitsJPEG2 and 3
// and DefineBitsLossless 1 and 2. Data that cannot be decoded, or that
// would take more than the pixels left in `pixel_budget`, gives a bitmap
// without pixels rather than an error: the rest of the movie still plays.
// Only a tag too short to hold its id is an error.
tavrin::Expected<std::shared_ptr<const Bitmap>> parse_define_bits(std::span<const std::uint8_t> body, BitmapTag kind,
                                                                  std::span<const std::uint8_t> jpeg_tables,
                                                                  std::size_t& pixel_budget);

}  // namespace tavrin::swf
