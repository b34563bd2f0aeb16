#pragma once
// Counts a recording's length on a thread of its own. A player without a
// sound device needs the length to stop its clock at the end, but a huge
// file (gigabytes of zeros after a few frames, say) takes seconds to walk:
// the program must meanwhile go on drawing and answering input, and end at
// once when asked. The count is bounded in time; past the bound the length
// is taken as unknown.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "audio/mpeg_audio_sniff.h"

namespace tavrin::platform::audio {

class LengthCounter final {
public:
    // `count` runs on the counting thread; it asks `go_on` before each read
    // and gets false past `budget` or once the counter is being destroyed.
    using Count = std::function<AudioLength(const std::function<bool()>& go_on)>;
    LengthCounter(Count count, std::chrono::milliseconds budget);
    ~LengthCounter();
    LengthCounter(const LengthCounter&) = delete;
    LengthCounter& operator=(const LengthCounter&) = delete;

    // Nothing while the count runs; then what it found.
    std::optional<AudioLength> result() const;

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    AudioLength length_;  // written by the thread before done_
    std::thread thread_;
};

// A recording counted at most this long before its length is taken as
// unknown: a few times what a recording of any real length needs.
inline constexpr std::chrono::milliseconds kLengthCountBudget{3000};

}  // namespace tavrin::platform::audio
