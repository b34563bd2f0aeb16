#pragma once
// The shared look at an MPEG audio recording (MP3), on a regular file read
// without blocking.
#include <string>

namespace tavrin::platform::gst {

// Whether it begins like one.
bool looks_like_mpeg_audio(const std::string& path);
// How long it plays, counted from its frames; 0 when none is found.
double mpeg_audio_seconds(const std::string& path);

}  // namespace tavrin::platform::gst
