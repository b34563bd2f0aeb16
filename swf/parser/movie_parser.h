#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "parser/types.h"
#include "tavrin/core/expected.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

// Checks the signature and inflates a CWS file; returns the whole file as
// it would be uncompressed ("FWS" header included).
tavrin::Expected<std::vector<std::uint8_t>> decompress_swf(std::span<const std::uint8_t> file, const Limits& limits);

// Inflates zlib data into at most `out.size()` bytes; a stream that would
// produce more is cut there, so a decompression bomb costs no more than the
// room given. Returns the number of bytes produced.
tavrin::Expected<std::size_t> inflate_bounded(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// Parses a whole SWF file (FWS or CWS) into its dictionary and timelines.
tavrin::Expected<Movie> parse_movie(std::span<const std::uint8_t> file, const Limits& limits);

}  // namespace tavrin::swf
