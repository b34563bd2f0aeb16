#pragma once
// A quick look at the start of a file: does it begin like an MPEG audio
// recording (MP3)? Reads a few kilobytes and decodes nothing, so that a
// file that is plainly not a recording is refused at once, before any
// playback machinery starts.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tavrin::platform::gst {

// The length in bytes of the MPEG audio frame whose 4-byte header starts
// at `h`, or 0 when those bytes are not a valid frame header.
std::size_t mpeg_frame_length(const std::uint8_t* h);

// True when `bytes` holds, within its first part, two valid frame headers
// one frame apart with the same version, layer and sample rate.
bool has_mpeg_frames(std::span<const std::uint8_t> bytes);

// The same test on a regular file, after any ID3v2 tag at its start.
bool looks_like_mpeg_audio(const std::string& path);

}  // namespace tavrin::platform::gst
