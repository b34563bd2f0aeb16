// Where the show and the black windows go for the monitor arrangements a
// system reports, the odd ones included, and the screen a small host shows
// in miniature.
#include <gtest/gtest.h>

#include "monitors/monitor_layout.h"

namespace tavrin::platform::monitors {
namespace {

struct Case {
    const char* name;
    MonitorList monitors;
    CoverLayout want;
};

const PixelRect kDesktop{0, 0, 3200, 1080};

TEST(CoverLayout, FollowsTheMonitors) {
    const Case cases[] = {
        {"one monitor: the show alone", {{{0, 0, 1920, 1080}}, 0}, {{0, 0, 1920, 1080}, {}}},
        {"two equal side by side",
         {{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, 0},
         {{0, 0, 1920, 1080}, {{1920, 0, 1920, 1080}}}},
        {"different sizes",
         {{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}, 0},
         {{0, 0, 1920, 1080}, {{1920, 0, 1280, 1024}}}},
        {"secondary left of and above the primary (negative coordinates)",
         {{{0, 0, 1920, 1080}, {-1280, -200, 1280, 1024}}, 0},
         {{0, 0, 1920, 1080}, {{-1280, -200, 1280, 1024}}}},
        {"the primary listed second, right of the other",
         {{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}}, 1},
         {{1280, 0, 1920, 1080}, {{0, 0, 1280, 1024}}}},
        {"no primary named: the first usable monitor",
         {{{0, 0, 0, 0}, {0, 0, 800, 600}, {800, 0, 800, 600}}, -1},
         {{0, 0, 800, 600}, {{800, 0, 800, 600}}}},
        {"the named primary is empty", {{{0, 0, 1920, 0}, {1920, 0, 800, 600}}, 0}, {{1920, 0, 800, 600}, {}}},
        {"a primary index past the list", {{{0, 0, 800, 600}}, 5}, {{0, 0, 800, 600}, {}}},
        {"nothing usable: the whole desktop", {{{10, 10, 0, 5}}, 0}, {kDesktop, {}}},
        {"no monitors listed: the whole desktop", {{}, -1}, {kDesktop, {}}},
        {"a clone of the primary gets no window",
         {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, 0},
         {{0, 0, 1920, 1080}, {}}},
        {"a smaller mirror inside the primary gets none",
         {{{0, 0, 1920, 1080}, {0, 0, 1280, 1024}}, 0},
         {{0, 0, 1920, 1080}, {}}},
        {"a bigger mirror of the primary is covered behind it",
         {{{0, 0, 1280, 1024}, {0, 0, 1920, 1080}}, 0},
         {{0, 0, 1280, 1024}, {{0, 0, 1920, 1080}}}},
        {"a monitor overlapping the primary is covered behind it",
         {{{0, 0, 1920, 1080}, {1000, 0, 1920, 1080}}, 0},
         {{0, 0, 1920, 1080}, {{1000, 0, 1920, 1080}}}},
        {"of two mirrors of one other monitor, the bigger counts",
         {{{0, 0, 800, 600}, {800, 0, 640, 480}, {800, 0, 1024, 768}, {800, 0, 640, 480}}, 0},
         {{0, 0, 800, 600}, {{800, 0, 1024, 768}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(layout_cover(c.monitors, kDesktop), c.want) << c.name;
}

MonitorList row_of(int count) {
    MonitorList m;
    for (int i = 0; i < count; ++i) m.rects.push_back({i * 100, 0, 100, 50});
    m.primary = 0;
    return m;
}

TEST(CoverLayout, ManyMonitorsShareOneBlackWindowBehindTheShow) {
    // Eight others still get one window each.
    CoverLayout nine = layout_cover(row_of(9), kDesktop);
    EXPECT_EQ(nine.black.size(), kMaxBlackWindows);
    EXPECT_EQ(nine.black.back(), (PixelRect{800, 0, 100, 50}));

    CoverLayout ten = layout_cover(row_of(10), kDesktop);
    EXPECT_EQ(ten.show, (PixelRect{0, 0, 100, 50}));
    ASSERT_EQ(ten.black.size(), 1u);
    EXPECT_EQ(ten.black[0], (PixelRect{100, 0, 900, 50}));
}

TEST(MiniatureScreen, SmallHostsShowAScreenOfAtLeast1024By768) {
    struct {
        PixelSize host, want;
    } cases[] = {
        {{400, 300}, {1024, 768}}, {{200, 150}, {1024, 768}}, {{320, 180}, {1365, 768}}, {{300, 300}, {1024, 1024}},
        {{639, 480}, {1024, 769}}, {{640, 479}, {1026, 768}}, {{640, 480}, {640, 480}},  {{1920, 1080}, {1920, 1080}},
        {{0, 0}, {0, 0}},          {{1, 1}, {1024, 1024}},
    };
    for (const auto& c : cases) EXPECT_EQ(miniature_screen(c.host), c.want) << c.host.w << "x" << c.host.h;
}

}  // namespace
}  // namespace tavrin::platform::monitors
