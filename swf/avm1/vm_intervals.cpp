// setInterval and clearInterval on the player's monotonic clock, so that
// setting the wall clock neither stalls nor hurries them. Intervals fire
// between frames, at most once each per frame: a player drawing 12 frames a
// second cannot show more, and a 0 ms interval then costs one call a frame.
#include <algorithm>
#include <cmath>

#include "avm1/activation.h"

namespace tavrin::swf::avm1 {
namespace {
constexpr std::int64_t kMinPeriodMs = 10;
}  // namespace

// setInterval(function, ms, args...) or setInterval(object, "method", ms, args...).
Value Vm::set_interval(std::span<const Value> args) {
    Interval iv;
    std::size_t next = 1;
    Object* first = as_object(args.empty() ? Value{Undefined{}} : args[0]);
    if (!first) return Undefined{};
    if (first->kind == Object::Kind::function) {
        iv.fn = first;
    } else {
        if (args.size() < 2) return Undefined{};
        iv.self = first;
        iv.method = to_string(args[1], version_);
        next = 2;
    }
    if (args.size() <= next) return Undefined{};
    double ms = to_number(args[next], version_);
    iv.period_ms = std::isfinite(ms) ? static_cast<std::int64_t>(std::clamp(ms, 0.0, 1e12)) : 0;
    iv.period_ms = std::max(iv.period_ms, kMinPeriodMs);
    iv.args.assign(args.begin() + static_cast<std::ptrdiff_t>(next) + 1, args.end());
    for (const Value& v : iv.args) charge(v);
    // Past the bound an interval is refused rather than the movie stopped:
    // a clock that starts one on every loop of its timeline goes on working
    // with the ones it has.
    if (intervals_.size() >= limits_.max_intervals) return Undefined{};
    iv.due_ms = steady_ms() + iv.period_ms;
    int id = next_interval_id_++;
    intervals_.emplace(id, std::move(iv));
    return static_cast<double>(id);
}

Value Vm::clear_interval(std::span<const Value> args) {
    if (args.empty()) return Undefined{};
    double id = to_number(args[0], version_);
    if (std::isfinite(id) && id >= 1 && id < 2147483647.0) intervals_.erase(static_cast<int>(id));
    return Undefined{};
}

void Vm::run_intervals() {
    if (intervals_.empty()) return;
    std::int64_t now = steady_ms();
    std::vector<int> due;
    for (auto& [id, iv] : intervals_)
        if (iv.due_ms <= now) due.push_back(id);
    for (int id : due) {
        if (!error_.empty()) return;
        auto it = intervals_.find(id);
        if (it == intervals_.end()) continue;  // cleared by an earlier one
        Interval& iv = it->second;
        iv.due_ms += iv.period_ms;
        if (iv.due_ms <= now) iv.due_ms = now + iv.period_ms;  // no backlog after a pause
        Object* fn = iv.fn;
        Value self = Undefined{};
        if (iv.self) {
            self = iv.self;
            fn = as_object(get_member(self, iv.method));
        }
        // A copy: the call may clear this very interval.
        std::vector<Value> args = iv.args;
        for (const Value& v : args) charge(v);
        call(fn, self, args);
        run_queued_actions();
    }
}

void Vm::add_interval_roots(std::vector<Object*>& roots) const {
    for (const auto& [id, iv] : intervals_) {
        roots.push_back(iv.fn);
        roots.push_back(iv.self);
        for (const Value& v : iv.args)
            if (Object* o = as_object(v)) roots.push_back(o);
    }
}

}  // namespace tavrin::swf::avm1
