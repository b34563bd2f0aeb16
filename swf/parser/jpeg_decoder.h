#pragma once
// Decodes JPEG data. The one place that knows the JPEG library: a build
// without it has a decoder that refuses everything, and the movies' JPEG
// bitmaps are then drawn as nothing, like corrupt ones.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tavrin/core/expected.h"

namespace tavrin::swf {

struct DecodedImage final {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // opaque ARGB32, native byte order
};

// Refuses images of more than `max_pixels` pixels before decoding them.
tavrin::Expected<DecodedImage> decode_jpeg(std::span<const std::uint8_t> data, std::size_t max_pixels);

}  // namespace tavrin::swf
