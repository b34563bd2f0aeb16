#pragma once
// Plays a SWF movie: parses it, runs its timelines and AVM1 scripts frame by
// frame, and draws it into a caller's pixel buffer. Nothing here depends on
// a window system; the host decides when to call advance_frame() (at
// frame_rate()) and when to repaint (only when advance_frame() says so).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavrin/core/expected.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

// The wall clock is injected so that tests can run at a fixed virtual time.
struct Clock final {
    std::function<std::int64_t()> wall_ms;            // ms since 1970-01-01 UTC
    std::function<int(std::int64_t)> local_offset_s;  // local zone offset at that instant
    // A monotonic clock in microseconds, for intervals; empty means the
    // machine's steady clock.
    std::function<std::int64_t()> steady_us = {};
    // The processor time of the thread that plays the movie, in
    // microseconds, for the per-frame time budget: time the machine gives
    // to other programs is not the movie's work. Empty means the thread's
    // own CPU clock where the system has one, else the steady clock.
    std::function<std::int64_t()> cpu_us = {};

    // The machine's real clock and time zone.
    static Clock system();
};

class Player final {
public:
    static tavrin::Expected<std::unique_ptr<Player>> load_file(const std::string& path, Clock clock,
                                                               Limits limits = {});
    static tavrin::Expected<std::unique_ptr<Player>> load_bytes(std::vector<std::uint8_t> bytes, Clock clock,
                                                                Limits limits = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    double frame_rate() const;   // frames per second from the header
    int frame_width_px() const;  // stage size from the header
    int frame_height_px() const;
    int swf_version() const;
    // The movie's background colour as opaque 0xAARRGGBB, white when it sets
    // none; render() never draws it, a host that wants it fills it first.
    std::uint32_t background_argb() const;

    // Runs one frame (timeline + frame actions + onEnterFrame handlers).
    // Returns true when what would be drawn changed. After an error (a
    // script over its budget, a nesting limit...) the movie stops and every
    // later call returns the same error.
    tavrin::Expected<bool> advance_frame();

    // Clears the buffer to transparent and draws the movie scaled to fill
    // it keeping proportions, centred, cropping what overflows. Pixels are
    // premultiplied ARGB32 in native byte order. The player keeps a copy of
    // the last picture (see Limits::max_render_cache_bytes) and redraws only
    // what lies above the first change since, so calls on one player must
    // not overlap.
    void render(std::uint32_t* argb_premul, int width, int height, int stride_px) const;

private:
    struct Impl;
    explicit Player(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::swf
