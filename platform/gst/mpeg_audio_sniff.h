#pragma once
// Whether a regular file begins like an MPEG audio recording (MP3), read
// without blocking.
#include <string>

namespace tavrin::platform::gst {

bool looks_like_mpeg_audio(const std::string& path);

}  // namespace tavrin::platform::gst
