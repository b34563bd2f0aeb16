// The JPEG decoder of a build without a JPEG library.
#include "parser/jpeg_decoder.h"

namespace tavrin::swf {

tavrin::Expected<DecodedImage> decode_jpeg(std::span<const std::uint8_t>, std::size_t) {
    return tavrin::Error{"this build decodes no JPEG images"};
}

}  // namespace tavrin::swf
