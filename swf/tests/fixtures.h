#pragma once
// Helpers shared by the SWF tests: a fixed clock, movie building with the
// project's writer, and reading back rendered pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tavrin/swf/player.h"
#include "tools/action_writer.h"
#include "tools/swf_writer.h"

namespace tavrin::swf::testing {

using namespace tavrin::swf::writer;

// Its monotonic and processor clocks stand still too, so the per-frame time
// budget never runs out and the other limits are what a test sees.
inline Clock fixed_clock(std::int64_t utc_ms, int offset_s = 0) {
    auto now = std::make_shared<std::int64_t>(utc_ms);
    auto still = [] { return std::int64_t{0}; };
    return Clock{[now] { return *now; }, [offset_s](std::int64_t) { return offset_s; }, still, still};
}

// A clock the test moves by hand.
struct ManualClock final {
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(0);
    int offset_s = 0;
    Clock clock() const {
        auto n = now;
        int off = offset_s;
        return Clock{[n] { return *n; }, [off](std::int64_t) { return off; }, [n] { return *n * 1000; },
                     [] { return std::int64_t{0}; }};
    }
};

inline std::unique_ptr<Player> load(std::vector<std::uint8_t> bytes, Clock clock = fixed_clock(0), Limits limits = {}) {
    auto p = Player::load_bytes(std::move(bytes), std::move(clock), limits);
    EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error().message);
    return p.ok() ? std::move(p.value()) : nullptr;
}

struct Pixel final {
    int r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied) colour
};

class Image final {
public:
    Image(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, 0xDEADBEEF) {}
    void draw(const Player& p) { p.render(px_.data(), w_, h_, w_); }
    Pixel at(int x, int y) const {
        std::uint32_t v = px_[static_cast<std::size_t>(y) * w_ + x];
        Pixel p;
        p.a = static_cast<int>(v >> 24);
        auto un = [&](int c) { return p.a ? (c * 255 + p.a / 2) / p.a : 0; };
        p.r = un((v >> 16) & 255);
        p.g = un((v >> 8) & 255);
        p.b = un(v & 255);
        return p;
    }

private:
    int w_, h_;
    std::vector<std::uint32_t> px_;
};

// The movie after `frames` frames, drawn into a w x h picture; a movie that
// does not load leaves the picture unpainted.
inline Image draw_movie(const std::vector<std::uint8_t>& bytes, int w, int h, int frames = 1) {
    auto p = load(bytes);
    Image img(w, h);
    if (p) {
        for (int i = 0; i < frames; ++i) EXPECT_TRUE(p->advance_frame().ok());
        img.draw(*p);
    }
    return img;
}

inline bool near(const Pixel& p, Rgba c, int tol = 6) {
    return std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol &&
           std::abs(p.a - c.a) <= tol;
}

inline ::testing::AssertionResult pixel_is(const Image& img, int x, int y, Rgba c, int tol = 6) {
    Pixel p = img.at(x, y);
    if (near(p, c, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is rgba(" << p.r << "," << p.g << ","
                                         << p.b << "," << p.a << "), expected rgba(" << int(c.r) << "," << int(c.g)
                                         << "," << int(c.b) << "," << int(c.a) << ")";
}

// A one-frame movie of the given size in pixels whose frame holds `tags`.
inline std::vector<std::uint8_t> movie(int w, int h, const std::vector<std::vector<std::uint8_t>>& tags,
                                       int version = 7, bool compress = false) {
    MovieWriter m(version, w, h, 12);
    for (const auto& t : tags) m.add(t);
    m.show_frame();
    return m.finish(compress);
}

inline std::vector<std::uint8_t> place(std::uint16_t depth, std::uint16_t id, Matrix m = {},
                                       const char* name = nullptr) {
    Place p;
    p.depth = depth;
    p.character = id;
    p.matrix = m;
    if (name) p.name = name;
    return place_object(p);
}

// A solid rectangle, in pixels, as a DefineShape3 with the fill on fill1.
inline std::vector<std::uint8_t> rect_shape(std::uint16_t id, double x0, double y0, double x1, double y1, Rgba c) {
    ShapeWriter s(id, 3);
    int f = s.add_fill(solid(c));
    s.styles(0, f, 0);
    s.polygon({{x0 * 20, y0 * 20}, {x1 * 20, y0 * 20}, {x1 * 20, y1 * 20}, {x0 * 20, y1 * 20}});
    return s.finish();
}

// A movie whose first frame runs `code`.
inline std::vector<std::uint8_t> script_movie_bytes(const ActionWriter& code) {
    return movie(100, 100, {do_action(code.bytes())});
}

}  // namespace tavrin::swf::testing
