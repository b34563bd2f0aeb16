// Renders one moment of a movie to a PAM image (RGBA), for looking at it:
// swf_snapshot MOVIE.swf OUT.pam SIZE [UTC_MS [FRAMES]]. The time zone is UTC.
// The date stays at UTC_MS while the frames play; the monotonic clock that
// intervals run on moves by one frame's time per frame.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "tavrin/swf/player.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MOVIE.swf OUT.pam SIZE [UTC_MS [FRAMES]]\n", argv[0]);
        return 2;
    }
    int size = std::atoi(argv[3]);
    std::int64_t now = argc > 4 ? std::atoll(argv[4]) : 0;
    int frames = argc > 5 ? std::atoi(argv[5]) : 1;
    auto steady = std::make_shared<std::int64_t>(0);
    tavrin::swf::Clock clock{[now] { return now; }, [](std::int64_t) { return 0; }, [steady] { return *steady; }, {}};
    auto player = tavrin::swf::Player::load_file(argv[1], clock);
    if (!player) {
        std::fprintf(stderr, "%s\n", player.error().message.c_str());
        return 1;
    }
    for (int i = 0; i < frames; ++i) {
        auto r = player.value()->advance_frame();
        *steady += static_cast<std::int64_t>(1e6 / player.value()->frame_rate());
        if (!r) {
            std::fprintf(stderr, "%s\n", r.error().message.c_str());
            return 1;
        }
    }
    std::vector<std::uint32_t> px(static_cast<std::size_t>(size) * size);
    player.value()->render(px.data(), size, size, size);
    std::ofstream out(argv[2], std::ios::binary);
    out << "P7\nWIDTH " << size << "\nHEIGHT " << size << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (std::uint32_t p : px) {
        unsigned a = p >> 24;
        auto un = [a](unsigned c) { return static_cast<char>(a ? std::min(255u, c * 255 / a) : 0); };
        char rgba[4] = {un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255), static_cast<char>(a)};
        out.write(rgba, 4);
    }
    return out ? 0 : 1;
}
