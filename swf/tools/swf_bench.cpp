// Prints how long rendering a movie and advancing its frames take:
// swf_bench MOVIE.swf [runs]. Time is fixed so every run draws the same.
// swf_bench --longest-frame MOVIE.swf [frames] prints the longest frame.
//
// Two figures per size: a full render (the player keeps no picture, as on
// the first paint or after a resize), and the repaint the screen saver does
// once a second after the clock's hands stepped, where the player redraws
// only what lies above the first changed object.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tavrin/swf/player.h"

namespace {

using tavrin::swf::Player;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <class F>
double time_ms(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Bench final {
    const char* path;
    int runs;
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(1'700'000'000'000);

    std::unique_ptr<Player> load(tavrin::swf::Limits limits = {}) const {
        auto n = now;
        tavrin::swf::Clock clock{[n] { return *n; }, [](std::int64_t) { return 0; }};
        auto p = Player::load_file(path, clock, limits);
        if (!p) {
            std::fprintf(stderr, "%s\n", p.error().message.c_str());
            std::exit(1);
        }
        if (!p.value()->advance_frame()) std::exit(1);
        return std::move(p.value());
    }

    // Median time of render() right after the clock moved a second.
    double repaint_ms(Player& p, int size) const {
        std::vector<std::uint32_t> buf(static_cast<std::size_t>(size) * size);
        std::vector<double> t;
        for (int i = -3; i < runs; ++i) {  // three repaints to settle what is kept
            *now += 1000;
            if (!p.advance_frame()) std::exit(1);
            double ms = time_ms([&] { p.render(buf.data(), size, size, size); });
            if (i >= 0) t.push_back(ms);
        }
        return median(t);
    }
};

}  // namespace

// How long advance_frame holds the caller on the machine's own clocks, over
// `frames` frames or until the movie stops at a limit.
int longest_frame(const char* path, int frames) {
    auto p = Player::load_file(path, tavrin::swf::Clock::system());
    if (!p) {
        std::fprintf(stderr, "%s\n", p.error().message.c_str());
        return 1;
    }
    double longest = 0;
    int ran = 0;
    std::string stopped;
    for (; ran < frames && stopped.empty(); ++ran) {
        tavrin::Expected<bool> r = false;
        longest = std::max(longest, time_ms([&] { r = p.value()->advance_frame(); }));
        if (!r) stopped = r.error().message;
    }
    std::printf("advance_frame longest: %.3f ms over %d frames%s%s\n", longest, ran, stopped.empty() ? "" : "; ",
                stopped.c_str());
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--longest-frame")
        return longest_frame(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 100);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MOVIE.swf [runs] | --longest-frame MOVIE.swf [frames]\n", argv[0]);
        return 2;
    }
    Bench b{argv[1], argc > 2 ? std::max(1, std::atoi(argv[2])) : 31};
    auto player = b.load();
    auto& p = *player;

    std::vector<double> advance_idle, advance_step;
    for (int i = 0; i < b.runs; ++i) {
        *b.now += 1000;
        advance_step.push_back(time_ms([&] { (void)p.advance_frame(); }));
        advance_idle.push_back(time_ms([&] { (void)p.advance_frame(); }));
    }
    std::printf("advance_frame (hands move): median %.4f ms over %d runs\n", median(advance_step), b.runs);
    std::printf("advance_frame (no change):  median %.4f ms over %d runs\n", median(advance_idle), b.runs);

    tavrin::swf::Limits no_cache;
    no_cache.max_render_cache_bytes = 0;
    for (int size : {540, 1080}) {
        auto full = b.load(no_cache);
        auto cached = b.load();
        char label[32];
        std::snprintf(label, sizeof label, "render %dx%d", size, size);
        std::printf("%-18s full:                   median %.3f ms over %d runs\n", label, b.repaint_ms(*full, size),
                    b.runs);
        std::printf("%-18s repaint after a second: median %.3f ms over %d runs\n", label, b.repaint_ms(*cached, size),
                    b.runs);
    }
    return 0;
}
