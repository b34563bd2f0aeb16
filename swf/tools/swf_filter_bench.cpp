// Prints what filters cost a render: a 540x540 clock face (a disc with
// hands) drawn with no filter, a blur, a bevel, and both, each at the
// highest usual quality (3 passes) and at the most the format allows.
//   swf_filter_bench [runs]
// The figure per filter is the median full render less the median render
// without filters, in processor time of the rendering thread (a machine
// busy with other work stretches wall time, not this) and in wall time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include "tavrin/swf/player.h"
#include "tools/swf_writer.h"

namespace {

using namespace tavrin::swf;
using namespace tavrin::swf::writer;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

Filter blur(double px, int passes) {
    Filter f;
    f.kind = Filter::Kind::blur;
    f.blur_x = f.blur_y = px;
    f.passes = passes;
    return f;
}

Filter bevel(double px, int passes) {
    Filter f;
    f.kind = Filter::Kind::bevel;
    f.highlight = {255, 255, 255, 255};
    f.color = {0, 0, 0, 255};
    f.blur_x = f.blur_y = px;
    f.angle = std::atan2(1.0, 1.0);
    f.distance = 4;
    f.strength = 1;
    f.inner = true;
    f.passes = passes;
    return f;
}

// The clock box: a 540 px stage with a disc and two hands, in one clip
// that carries the filters.
std::vector<std::uint8_t> clock_box(const std::vector<Filter>& filters) {
    MovieWriter m(8, 540, 540, 12);
    ShapeWriter face(1, 3);
    face.styles(0, static_cast<std::uint32_t>(face.add_fill(solid({40, 90, 160, 255}))), 0);
    face.circle(270 * 20, 270 * 20, 250 * 20);
    m.add(face.finish());
    ShapeWriter hands(2, 3);
    hands.styles(0, static_cast<std::uint32_t>(hands.add_fill(solid({240, 240, 240, 255}))), 0);
    hands.polygon({{262 * 20, 80 * 20}, {278 * 20, 80 * 20}, {278 * 20, 280 * 20}, {262 * 20, 280 * 20}});
    hands.polygon({{260 * 20, 262 * 20}, {420 * 20, 262 * 20}, {420 * 20, 278 * 20}, {260 * 20, 278 * 20}});
    m.add(hands.finish());
    TimelineWriter clip;
    Place a;
    a.depth = 1;
    a.character = 1;
    clip.add(place_object(a));
    a.depth = 2;
    a.character = 2;
    clip.add(place_object(a));
    clip.show_frame();
    m.add(define_sprite(3, clip));
    Place p;
    p.depth = 1;
    p.character = 3;
    p.matrix = Matrix{};
    p.filters = filters;
    m.add(place_object(p));
    m.show_frame();
    return m.finish(false);
}

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Timing final {
    double cpu = 0, wall = 0;
};

Timing render_ms(const std::vector<Filter>& filters, int runs) {
    Clock clock{[] { return std::int64_t{1'700'000'000'000}; }, [](std::int64_t) { return 0; }};
    Limits limits;
    limits.max_render_cache_bytes = 0;  // every render draws everything
    auto p = Player::load_bytes(clock_box(filters), clock, limits);
    if (!p || !p.value()->advance_frame()) std::exit(1);
    std::vector<std::uint32_t> buf(540 * 540);
    std::vector<double> cpu, wall;
    for (int i = -2; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_ms();
        p.value()->render(buf.data(), 540, 540, 540);
        const double c = cpu_ms() - c0;
        const double w = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (i >= 0) {
            cpu.push_back(c);
            wall.push_back(w);
        }
    }
    return {median(cpu), median(wall)};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const Timing plain = render_ms({}, runs);
    std::printf("render 540x540 without filters: median %.3f ms processor, %.3f ms wall, over %d runs\n", plain.cpu,
                plain.wall, runs);
    struct Row {
        const char* what;
        std::vector<Filter> filters;
    } rows[] = {
        {"blur 10 px, 3 passes", {blur(10, 3)}},
        {"bevel 4 px, 3 passes", {bevel(4, 3)}},
        {"blur and bevel, 3 passes", {blur(10, 3), bevel(4, 3)}},
        {"blur 255 px, 15 passes", {blur(255, 15)}},
    };
    for (const auto& r : rows) {
        const Timing t = render_ms(r.filters, runs);
        std::printf("%-26s the filter: median %.3f ms processor, %.3f ms wall\n", r.what, t.cpu - plain.cpu,
                    t.wall - plain.wall);
    }
    return 0;
}
