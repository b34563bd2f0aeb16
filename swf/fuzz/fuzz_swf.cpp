// libFuzzer entry: load arbitrary bytes as a movie, run a few frames and
// draw each into a small buffer. Limits are lowered so one input stays fast.
#include <cstdint>
#include <vector>

#include "tavrin/swf/player.h"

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
    tavrin::swf::Clock clock{[] { return std::int64_t{1'700'000'000'123}; }, [](std::int64_t) { return 3600; }};
    auto player = tavrin::swf::Player::load_bytes(std::vector<std::uint8_t>(data, data + size), clock, limits);
    if (!player) return 0;
    std::uint32_t pixels[24 * 24];
    for (int i = 0; i < 4; ++i) {
        auto r = player.value()->advance_frame();
        player.value()->render(pixels, 24, 24, 24);
        if (!r) break;
    }
    return 0;
}
