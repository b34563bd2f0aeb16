// Renders one moment of a movie to a PAM image (RGBA), for looking at it:
// swf_snapshot [--background] MOVIE.swf OUT.pam SIZE|WxH [UTC_MS [FRAMES]].
// The time zone is UTC. The date stays at UTC_MS while the frames play; the
// monotonic clock that intervals run on moves by one frame's time per frame.
// With --background the picture is drawn over the movie's background colour
// (opaque), as a player shows it; without it the background is transparent.
// A movie that stops with an error is still drawn as it stood, exit code 3.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tavrin/swf/player.h"

namespace {

bool parse_size(const char* text, int& w, int& h) {
    const char* x = std::strchr(text, 'x');
    w = std::atoi(text);
    h = x ? std::atoi(x + 1) : w;
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// Puts the premultiplied picture over an opaque colour.
void over_background(std::vector<std::uint32_t>& px, std::uint32_t bg) {
    for (std::uint32_t& p : px) {
        unsigned keep = 255 - (p >> 24);
        std::uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            unsigned c = ((p >> shift) & 255) + (((bg >> shift) & 255) * keep + 127) / 255;
            out |= std::min(255u, c) << shift;
        }
        p = out;
    }
}

bool write_pam(const char* path, const std::vector<std::uint32_t>& px, int w, int h) {
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << w << "\nHEIGHT " << h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (std::uint32_t p : px) {
        unsigned a = p >> 24;
        auto un = [a](unsigned c) { return static_cast<char>(a ? std::min(255u, c * 255 / a) : 0); };
        char rgba[4] = {un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255), static_cast<char>(a)};
        out.write(rgba, 4);
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    bool background = argc > 1 && std::strcmp(argv[1], "--background") == 0;
    if (background) {
        --argc;
        ++argv;
    }
    int w = 0, h = 0;
    if (argc < 4 || !parse_size(argv[3], w, h)) {
        std::fprintf(stderr, "usage: swf_snapshot [--background] MOVIE.swf OUT.pam SIZE|WxH [UTC_MS [FRAMES]]\n");
        return 2;
    }
    std::int64_t now = argc > 4 ? std::atoll(argv[4]) : 0;
    int frames = argc > 5 ? std::atoi(argv[5]) : 1;
    auto steady = std::make_shared<std::int64_t>(0);
    tavrin::swf::Clock clock{[now] { return now; }, [](std::int64_t) { return 0; }, [steady] { return *steady; }, {}};
    auto player = tavrin::swf::Player::load_file(argv[1], clock);
    if (!player) {
        std::fprintf(stderr, "%s\n", player.error().message.c_str());
        return 1;
    }
    int status = 0;
    for (int i = 0; i < frames; ++i) {
        auto r = player.value()->advance_frame();
        *steady += static_cast<std::int64_t>(1e6 / player.value()->frame_rate());
        if (!r) {
            std::fprintf(stderr, "%s\n", r.error().message.c_str());
            status = 3;
            break;
        }
    }
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    player.value()->render(px.data(), w, h, w);
    if (background) over_background(px, player.value()->background_argb());
    if (!write_pam(argv[2], px, w, h)) return 1;
    return status;
}
