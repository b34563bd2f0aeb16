// The generated clock at fixed times: where its hands point, and that
// frames which change nothing on screen say so.
#include <cmath>
#include <numbers>

#include "tests/fixtures.h"
#include "tools/clock_movie.h"

namespace tavrin::swf::testing {
namespace {

constexpr int kSize = 400;  // one image pixel per stage pixel
constexpr Rgba kHandGreen{189, 215, 151, 255};
constexpr Rgba kSecondGreen{165, 205, 90, 255};

// The pixel at `radius` from the centre in the direction of a hand at
// `degrees` clockwise from twelve.
Pixel along(const Image& img, double degrees, double radius) {
    double a = degrees * std::numbers::pi / 180;
    return img.at(static_cast<int>(std::lround(kSize / 2 + radius * std::sin(a))),
                  static_cast<int>(std::lround(kSize / 2 - radius * std::cos(a))));
}

bool is(const Pixel& p, Rgba c) { return near(p, c, 12); }

TEST(ClockMovie, HandsPointAtTheLocalTime) {
    struct Case {
        int h, m, s;
        double hour_deg, minute_deg, second_deg;
    } cases[] = {
        {3, 0, 40, 90, 4, 240},
        {9, 30, 45, 285, 184.5, 270},
        {18, 15, 30, 187.5, 93, 180},
        {0, 10, 20, 5, 62, 120},
    };
    const int offset = -(4 * 3600 + 1800);  // a zone 4 h 30 min behind UTC
    for (const auto& c : cases) {
        std::int64_t local_s = c.h * 3600 + c.m * 60 + c.s + 20000 * 86400LL;
        auto p = load(make_clock_movie(true), fixed_clock((local_s - offset) * 1000 + 250, offset));
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->advance_frame().ok());
        Image img(kSize, kSize);
        img.draw(*p);
        SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s));
        EXPECT_TRUE(is(along(img, c.minute_deg, 110), kHandGreen));    // minute hand is long
        EXPECT_TRUE(is(along(img, c.hour_deg, 70), kHandGreen));       // hour hand
        EXPECT_FALSE(is(along(img, c.hour_deg, 125), kHandGreen));     // ...and short
        EXPECT_TRUE(is(along(img, c.second_deg, 160), kSecondGreen));  // second hand tip
        EXPECT_FALSE(is(along(img, c.second_deg + 12, 160), kSecondGreen));
    }
}

TEST(ClockMovie, RepaintsOnlyWhenTheSecondChanges) {
    ManualClock clock;
    *clock.now = 1'000'000'000'000;  // a whole second
    Limits limits;
    limits.max_objects = 1000;  // a few hundred frames' worth without collection
    auto p = load(make_clock_movie(false), clock.clock(), limits);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->frame_rate(), 12.0);
    auto step = [&](int ms) {
        *clock.now += ms;
        auto r = p->advance_frame();
        EXPECT_TRUE(r.ok());
        return r.ok() && r.value();
    };
    EXPECT_TRUE(step(0));  // first frame draws
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(step(83)) << "frame " << i;
    EXPECT_TRUE(step(100));  // the second ticks over
    EXPECT_FALSE(step(83));
    // Hours of frames keep memory flat: the Date objects are collected.
    for (int i = 0; i < 20000; ++i) ASSERT_TRUE(p->advance_frame().ok());
}

}  // namespace
}  // namespace tavrin::swf::testing
