#include "audio/mpeg_audio_sniff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tavrin::platform::audio {

namespace {

// Bit rates in kbit/s by [MPEG-1?][layer 1..3][index]; index 0 ("free") and
// 15 are not accepted.
constexpr int kBitrates[2][3][15] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};  // MPEG-1; halved for 2, quartered for 2.5

constexpr std::size_t kLook = 8192;  // how far past the tag a first frame is looked for

// Same stream: version, layer and sample rate bits agree.
bool same_stream(const std::uint8_t* a, const std::uint8_t* b) {
    return (a[1] & 0xFE) == (b[1] & 0xFE) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

// Where the audio starts: past an ID3v2 tag, if there is one.
std::uint64_t after_tag(const ReadAt& read) {
    std::array<std::uint8_t, 10> tag{};
    if (read(0, tag) != tag.size() || tag[0] != 'I' || tag[1] != 'D' || tag[2] != '3') return 0;
    // A 28-bit size in four 7-bit bytes, then an optional footer.
    std::uint64_t start =
        10 + ((tag[6] & 0x7Fu) << 21 | (tag[7] & 0x7Fu) << 14 | (tag[8] & 0x7Fu) << 7 | (tag[9] & 0x7Fu));
    if (tag[5] & 0x10) start += 10;
    return start;
}

// Samples a frame decodes to, over the samples a second: the frame's time.
double frame_seconds(const std::uint8_t* h) {
    const int version = (h[1] >> 3) & 3;
    const int layer = 4 - ((h[1] >> 1) & 3);
    const long rate = kSampleRates[(h[2] >> 2) & 3] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int samples = layer == 1 ? 384 : (layer == 3 && version != 3) ? 576 : 1152;
    return static_cast<double>(samples) / static_cast<double>(rate);
}

// The file through a window of a few hundred kilobytes, so that walking it
// frame by frame costs one read per window, not one per frame.
class Window final {
public:
    Window(const ReadAt& read, const std::function<bool()>& go_on) : read_(read), go_on_(go_on), bytes_(256 * 1024) {}
    // The four bytes at `offset`, or nothing past the end of the file (or
    // when told to stop).
    const std::uint8_t* header_at(std::uint64_t offset) {
        if (offset < start_ || offset + 4 > start_ + size_) {
            if (!go_on_()) {
                stopped_ = true;
                return nullptr;
            }
            start_ = offset;
            size_ = read_(offset, bytes_);
            if (size_ < 4) return nullptr;
        }
        return &bytes_[static_cast<std::size_t>(offset - start_)];
    }
    // Where a frame could start after `offset`: the next 0xFF byte, or the
    // end of what is read when there is none, so that a run of other bytes
    // costs one search.
    std::uint64_t next_candidate(std::uint64_t offset) const {
        const std::uint64_t end = start_ + size_;
        if (offset + 1 >= end) return offset + 1;
        const std::size_t from = static_cast<std::size_t>(offset + 1 - start_);
        const void* ff = std::memchr(&bytes_[from], 0xFF, size_ - from);
        if (!ff) return end;
        return start_ + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(ff) - bytes_.data());
    }
    bool stopped() const { return stopped_; }

private:
    const ReadAt& read_;
    const std::function<bool()>& go_on_;
    std::vector<std::uint8_t> bytes_;
    std::uint64_t start_ = 0;
    std::size_t size_ = 0;
    bool stopped_ = false;
};

}  // namespace

std::size_t mpeg_frame_length(const std::uint8_t* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    const int version = (h[1] >> 3) & 3;      // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = 4 - ((h[1] >> 1) & 3);  // 4: reserved
    const int bitrate_index = h[2] >> 4;
    const int rate_index = (h[2] >> 2) & 3;
    if (version == 1 || layer == 4 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) return 0;
    const bool mpeg1 = version == 3;
    const long bitrate = kBitrates[mpeg1][layer - 1][bitrate_index] * 1000L;
    const long rate = kSampleRates[rate_index] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const long padding = (h[2] >> 1) & 1;
    if (layer == 1) return static_cast<std::size_t>((12 * bitrate / rate + padding) * 4);
    const long per_frame = (layer == 3 && !mpeg1) ? 72 : 144;
    return static_cast<std::size_t>(per_frame * bitrate / rate + padding);
}

bool has_mpeg_frames(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i + 4 <= n && i < kLook; ++i) {
        const std::size_t len = mpeg_frame_length(&bytes[i]);
        if (len == 0) continue;
        const std::size_t next = i + len;
        if (next + 4 <= n && mpeg_frame_length(&bytes[next]) != 0 && same_stream(&bytes[i], &bytes[next])) return true;
    }
    return false;
}

bool looks_like_mpeg_audio(const ReadAt& read) {
    const std::uint64_t start = after_tag(read);
    std::vector<std::uint8_t> bytes(kLook + 4096);
    const std::size_t got = read(start, bytes);
    if (got == 0) return false;
    bytes.resize(got);
    return has_mpeg_frames(bytes);
}

AudioLength mpeg_audio_length(const ReadAt& read, const std::function<bool()>& go_on) {
    Window file(read, go_on);
    std::array<std::uint8_t, 4> first{};
    bool found = false;
    double seconds = 0.0;
    for (std::uint64_t at = after_tag(read);;) {
        const std::uint8_t* h = file.header_at(at);
        if (!h) break;
        const std::size_t len = mpeg_frame_length(h);
        if (len == 0 || (found && !same_stream(first.data(), h))) {
            at = file.next_candidate(at);  // not a frame of this stream
            continue;
        }
        if (!found) std::copy(h, h + 4, first.begin());
        found = true;
        seconds += frame_seconds(h);
        at += len;
    }
    return {seconds, !file.stopped()};
}

double mpeg_audio_seconds(const ReadAt& read) {
    return mpeg_audio_length(read, [] { return true; }).seconds;
}

}  // namespace tavrin::platform::audio
