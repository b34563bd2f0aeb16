#pragma once
// A quick look at the start of a file: does it begin like an MPEG audio
// recording (MP3)? Reads a few kilobytes and decodes nothing, so that a
// file that is plainly not a recording is refused at once, before any
// playback machinery starts. Each backend opens the file its own way and
// hands over a reader.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace tavrin::platform::audio {

// The length in bytes of the MPEG audio frame whose 4-byte header starts
// at `h`, or 0 when those bytes are not a valid frame header.
std::size_t mpeg_frame_length(const std::uint8_t* h);

// True when `bytes` holds, within its first part, two valid frame headers
// one frame apart with the same version, layer and sample rate.
bool has_mpeg_frames(std::span<const std::uint8_t> bytes);

// Reads up to `into.size()` bytes from `offset`; returns how many it read
// (0 at the end or on an error).
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> into)>;

// The same test on a file read through `read`, after any ID3v2 tag at its
// start.
bool looks_like_mpeg_audio(const ReadAt& read);

// How long the recording plays, in seconds: every frame of the stream that
// the first frame starts, counted to the end of the file. Bytes between
// frames that are not a frame are stepped over, a run without a frame's
// first byte (a run of zeros, say) a whole read at a time. 0 when no frame
// is found.
double mpeg_audio_seconds(const ReadAt& read);

// The same count, asking `go_on` before every read: `whole` is false when it
// said no before the end of the file, and `seconds` then holds only what
// was counted so far.
struct AudioLength {
    double seconds = 0.0;
    bool whole = true;
};
AudioLength mpeg_audio_length(const ReadAt& read, const std::function<bool()>& go_on);

}  // namespace tavrin::platform::audio
