// Prints how long rendering a movie and advancing its frames take:
// swf_bench MOVIE.swf [runs]. Time is fixed so every run draws the same.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tavrin/swf/player.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MOVIE.swf [runs]\n", argv[0]);
        return 2;
    }
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;
    std::int64_t now = 1'700'000'000'000;
    tavrin::swf::Clock clock{[&now] { return now; }, [](std::int64_t) { return 0; }};
    auto player = tavrin::swf::Player::load_file(argv[1], clock);
    if (!player) {
        std::fprintf(stderr, "%s\n", player.error().message.c_str());
        return 1;
    }
    auto& p = *player.value();
    if (!p.advance_frame()) return 1;

    std::vector<double> advance_idle, advance_step;
    for (int i = 0; i < runs; ++i) {
        now += 1000;
        advance_step.push_back(time_ms([&] { (void)p.advance_frame(); }));
        advance_idle.push_back(time_ms([&] { (void)p.advance_frame(); }));
    }
    std::printf("advance_frame (hands move): median %.4f ms over %d runs\n", median(advance_step), runs);
    std::printf("advance_frame (no change):  median %.4f ms over %d runs\n", median(advance_idle), runs);
    for (int size : {540, 1080}) {
        std::vector<std::uint32_t> buf(static_cast<std::size_t>(size) * size);
        std::vector<double> t;
        for (int i = 0; i < runs; ++i) t.push_back(time_ms([&] { p.render(buf.data(), size, size, size); }));
        std::printf("render %dx%d: median %.3f ms over %d runs\n", size, size, median(t), runs);
    }
    return 0;
}
