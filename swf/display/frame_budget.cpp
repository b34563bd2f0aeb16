#include "display/frame_budget.h"

#include <chrono>
#include <ctime>

namespace tavrin::swf {
namespace {
// Reading the clock costs little, but not nothing: it is read again after
// this much work, and by the callers every few thousand small steps.
constexpr std::size_t kWorkBetweenClockReads = 1u << 20;
}  // namespace

FrameBudget::FrameBudget(const Limits& limits, std::function<std::int64_t()> cpu_us,
                         std::function<std::int64_t()> steady_us)
    : limits_(limits), cpu_us_(std::move(cpu_us)), steady_us_(std::move(steady_us)) {}

std::int64_t FrameBudget::wall_now_us() const {
    if (steady_us_) return steady_us_();
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t FrameBudget::cpu_now_us() const {
    if (cpu_us_) return cpu_us_();
        // Windows builds measure by the steady clock: its thread times tick in
        // 15.6 ms steps, too coarse for a 30 ms budget.
#if defined(CLOCK_THREAD_CPUTIME_ID) && !defined(_WIN32)
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0)
        return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
#endif
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void FrameBudget::start() {
    cpu_started_us_ = cpu_now_us();
    wall_started_us_ = wall_now_us();
    work_ = 0;
    work_at_last_check_ = 0;
    exceeded_.clear();
    cut_ = false;
}

bool FrameBudget::work(std::size_t bytes) {
    if (spent()) return false;
    work_ += bytes;
    if (work_ > limits_.max_work_bytes_per_frame) {
        exceeded_ = "scripts copied or allocated more than " + std::to_string(limits_.max_work_bytes_per_frame) +
                    " bytes in one frame";
        return false;
    }
    if (work_ - work_at_last_check_ >= kWorkBetweenClockReads) {
        work_at_last_check_ = work_;
        return check_time();
    }
    return true;
}

bool FrameBudget::check_time() {
    if (spent()) return false;
    if (cpu_now_us() - cpu_started_us_ > static_cast<std::int64_t>(limits_.max_frame_cut_ms) * 1000) {
        exceeded_ =
            "scripts and timelines ran longer than " + std::to_string(limits_.max_frame_cut_ms) + " ms in one frame";
        cut_ = true;
        return false;
    }
    // A machine so busy that the movie gets a small share of a processor
    // would still hold the program too long; this bound is far above what
    // a clock's frame needs even then.
    if (wall_now_us() - wall_started_us_ > static_cast<std::int64_t>(limits_.max_frame_wall_ms) * 1000) {
        exceeded_ = "scripts and timelines took longer than " + std::to_string(limits_.max_frame_wall_ms) +
                    " ms by the clock in one frame";
        cut_ = true;
        return false;
    }
    return true;
}

std::string FrameBudget::finish() {
    bool slow = cut_ || cpu_now_us() - cpu_started_us_ > static_cast<std::int64_t>(limits_.max_frame_ms) * 1000;
    slow_in_a_row_ = slow ? slow_in_a_row_ + 1 : 0;
    if (slow_in_a_row_ < limits_.max_slow_frames_in_a_row) return {};
    return "scripts and timelines ran longer than " + std::to_string(limits_.max_frame_ms) + " ms in " +
           std::to_string(slow_in_a_row_) + " frames in a row";
}

}  // namespace tavrin::swf
