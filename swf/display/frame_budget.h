#pragma once
// What one advance_frame may spend on scripts and timelines: bytes copied
// or allocated, and time. Action counts alone do not bound the work: one
// action can copy a megabyte. Spending the bytes stops the movie like any
// other limit. Time is softer: a frame may run past its budget up to a cut,
// where the rest of its work is dropped so that the host's timers and input
// never wait long; only a movie that stays over the budget frame after
// frame is stopped, a movie that is slow now and then plays on.
#include <cstdint>
#include <functional>
#include <string>

#include "tavrin/swf/limits.h"

namespace tavrin::swf {

class FrameBudget final {
public:
    // `cpu_us` reads the playing thread's processor time in microseconds,
    // `steady_us` a monotonic clock; empty means the thread's CPU clock (the
    // steady clock where there is none) and the machine's steady clock.
    FrameBudget(const Limits& limits, std::function<std::int64_t()> cpu_us, std::function<std::int64_t()> steady_us);

    void start();
    // Counts bytes copied or allocated; false once the frame is over budget.
    bool work(std::size_t bytes);
    // Reads the clock; false once the frame has run long enough to be cut.
    bool check_time();
    // The frame was cut by time (not stopped by its bytes).
    bool cut() const { return cut_; }
    // Closes the frame's time account: why the movie must stop, after too
    // many frames in a row over the budget, else empty.
    std::string finish();
    bool spent() const { return !exceeded_.empty(); }
    const std::string& exceeded() const { return exceeded_; }
    std::size_t work_done() const { return work_; }

private:
    std::int64_t cpu_now_us() const;
    std::int64_t wall_now_us() const;

    const Limits& limits_;
    std::function<std::int64_t()> cpu_us_;
    std::function<std::int64_t()> steady_us_;
    std::int64_t cpu_started_us_ = 0;
    std::int64_t wall_started_us_ = 0;
    std::size_t work_ = 0;
    std::size_t work_at_last_check_ = 0;
    std::string exceeded_;
    bool cut_ = false;
    int slow_in_a_row_ = 0;
};

}  // namespace tavrin::swf
