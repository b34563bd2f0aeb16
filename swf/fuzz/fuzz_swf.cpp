// libFuzzer entry: load arbitrary bytes as a movie, run a few frames and
// draw each into a small buffer.
//
// Inputs of even length play under the limits the screen saver uses, so
// that work a limit fails to count (one action copying a megabyte, say)
// shows up as a slow input; inputs of odd length play under lowered limits,
// which keeps most runs fast. A second player keeps no picture between
// renders; the two must agree on every pixel, so a repaint that reused a
// stale picture stops the run.
//
// Both players run on virtual clocks, so that they do the same: the date
// stands still, the monotonic clock moves a second per frame (intervals
// fire), and the processor clock half a millisecond each time the player
// reads it, which is every thousand actions or megabyte of work (the
// frame's time budget then ends a frame after about 60 reads).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tavrin/swf/player.h"

// Device text goes through cairo's own text, which loads fontconfig's
// configuration and caches once per process and keeps them: not a leak of
// the player's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

tavrin::swf::Limits limits_for(std::size_t size) {
    tavrin::swf::Limits limits;
    if (size % 2 == 0) return limits;
    limits.max_file_bytes = 8u << 20;
    limits.max_tags = 50'000;
    limits.max_shape_records = 200'000;
    limits.max_display_objects = 2'000;
    limits.max_actions_per_frame = 20'000;
    limits.max_stack = 4'096;
    limits.max_objects = 10'000;
    limits.max_string_bytes = 64u << 10;
    limits.max_work_bytes_per_frame = 4u << 20;
    limits.max_intervals = 100;
    limits.max_render_segments = 200'000;
    limits.max_bitmap_pixels = 1u << 20;
    return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::swf::Limits limits = limits_for(size);
    tavrin::swf::Limits plain_limits = limits;
    plain_limits.max_render_cache_bytes = 0;
    auto steady = std::make_shared<std::int64_t>(0), plain_steady = std::make_shared<std::int64_t>(0);
    auto clock = [](std::shared_ptr<std::int64_t> t) {
        auto cpu = std::make_shared<std::int64_t>(0);
        return tavrin::swf::Clock{[] { return std::int64_t{1'700'000'000'123}; }, [](std::int64_t) { return 3600; },
                                  [t] { return *t; }, [cpu] { return *cpu += 500; }};
    };
    std::vector<std::uint8_t> bytes(data, data + size);
    auto player = tavrin::swf::Player::load_bytes(bytes, clock(steady), limits);
    if (!player) return 0;
    auto plain = tavrin::swf::Player::load_bytes(bytes, clock(plain_steady), plain_limits);
    if (!plain) std::abort();
    std::uint32_t pixels[24 * 24], expected[24 * 24];
    for (int i = 0; i < 6; ++i) {
        auto r = player.value()->advance_frame();
        auto q = plain.value()->advance_frame();
        if (static_cast<bool>(r) != static_cast<bool>(q)) std::abort();
        *steady += 1'000'000;
        *plain_steady += 1'000'000;
        if (!r) break;
        // Two sizes, so that the kept picture also meets a resize.
        int w = i < 3 ? 24 : 20, h = i < 3 ? 24 : 16;
        player.value()->render(pixels, w, h, 24);
        plain.value()->render(expected, w, h, 24);
        for (int y = 0; y < h; ++y)
            if (std::memcmp(pixels + y * 24, expected + y * 24, static_cast<std::size_t>(w) * 4) != 0) std::abort();
    }
    return 0;
}
