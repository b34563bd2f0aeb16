/*
 * Runs `count` once on a thread that the constructor starts; its go_on reads the stop flag and a
 * deadline fixed at construction. The destructor raises the flag and joins.
 */
#include "audio/length_counter.h"

namespace tavrin::platform::audio {

LengthCounter::LengthCounter(Count count, std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    thread_ = std::thread([this, count = std::move(count), deadline] {
        const std::function<bool()> go_on = [this, deadline] {
            return !stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < deadline;
        };
        length_ = count(go_on);
        // The release store pairs with result()'s acquire load, so length_ is complete once done_
        // reads true.
        done_.store(true, std::memory_order_release);
    });
}

LengthCounter::~LengthCounter() {
    // The thread stops before its next read: one window's worth at most.
    stop_.store(true, std::memory_order_relaxed);
    thread_.join();
}

std::optional<AudioLength> LengthCounter::result() const {
    if (!done_.load(std::memory_order_acquire)) return std::nullopt;
    return length_;
}

}  // namespace tavrin::platform::audio
