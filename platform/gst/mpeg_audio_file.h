#pragma once
// The shared look at an MPEG audio recording (audio/mpeg_audio_sniff.h),
// on a file named by its path: opened and read here with the POSIX calls,
// without blocking.
#include <functional>
#include <string>

#include "audio/mpeg_audio_sniff.h"

namespace tavrin::platform::gst {

// Whether it begins like one.
bool looks_like_mpeg_audio(const std::string& path);
// How long it plays, counted from its frames; 0 when none is found. The
// count asks `go_on` before each read and stops when it says no.
audio::AudioLength mpeg_audio_length(const std::string& path, const std::function<bool()>& go_on);

}  // namespace tavrin::platform::gst
