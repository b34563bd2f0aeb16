// libFuzzer entry: load arbitrary bytes as a movie, run a few frames and
// draw each into a small buffer. Limits are lowered so one input stays fast.
// A second player keeps no picture between renders; the two must agree on
// every pixel, so a repaint that reused a stale picture stops the run.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tavrin/swf/player.h"

// Device text goes through cairo's own text, which loads fontconfig's
// configuration and caches once per process and keeps them: not a leak of
// the player's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::swf::Limits limits;
    limits.max_file_bytes = 8u << 20;
    limits.max_tags = 50'000;
    limits.max_shape_records = 200'000;
    limits.max_display_objects = 2'000;
    limits.max_actions_per_frame = 20'000;
    limits.max_stack = 4'096;
    limits.max_objects = 10'000;
    limits.max_string_bytes = 64u << 10;
    limits.max_render_segments = 200'000;
    limits.max_bitmap_pixels = 1u << 20;
    tavrin::swf::Limits plain_limits = limits;
    plain_limits.max_render_cache_bytes = 0;
    tavrin::swf::Clock clock{[] { return std::int64_t{1'700'000'000'123}; }, [](std::int64_t) { return 3600; }};
    std::vector<std::uint8_t> bytes(data, data + size);
    auto player = tavrin::swf::Player::load_bytes(bytes, clock, limits);
    if (!player) return 0;
    auto plain = tavrin::swf::Player::load_bytes(bytes, clock, plain_limits);
    if (!plain) std::abort();
    std::uint32_t pixels[24 * 24], expected[24 * 24];
    for (int i = 0; i < 6; ++i) {
        auto r = player.value()->advance_frame();
        (void)plain.value()->advance_frame();
        // Two sizes, so that the kept picture also meets a resize.
        int w = i < 3 ? 24 : 20, h = i < 3 ? 24 : 16;
        player.value()->render(pixels, w, h, 24);
        plain.value()->render(expected, w, h, 24);
        for (int y = 0; y < h; ++y)
            if (std::memcmp(pixels + y * 24, expected + y * 24, static_cast<std::size_t>(w) * 4) != 0) std::abort();
        if (!r) break;
    }
    return 0;
}
