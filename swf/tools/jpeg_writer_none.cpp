// The JPEG encoder of a build without libjpeg: no data.
#include "tools/media_writer.h"

namespace tavrin::swf::writer {

std::vector<std::uint8_t> encode_jpeg(const Picture&, int) { return {}; }

}  // namespace tavrin::swf::writer
