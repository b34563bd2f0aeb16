// Repaints that reuse the picture of the unchanged bottom of the display
// list give the same pixels as drawing everything, whatever changed and
// wherever it sits in the list.
#include <cstring>

#include "tests/fixtures.h"
#include "tools/clock_movie.h"

namespace tavrin::swf::testing {
namespace {

Limits without_cache(Limits l = {}) {
    l.max_render_cache_bytes = 0;
    return l;
}

struct Size {
    int w, h, stride;
};

// Renders both players into buffers holding different garbage and compares
// every pixel, padding included (neither may write past the width).
::testing::AssertionResult same_pixels(const Player& cached, const Player& plain, Size s) {
    std::vector<std::uint32_t> a(static_cast<std::size_t>(s.stride) * s.h, 0x5A5A5A5A);
    std::vector<std::uint32_t> b(a.size(), 0x5A5A5A5A);
    std::vector<std::uint32_t> noise(a.size());
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint32_t>(i * 2654435761u);
    for (int y = 0; y < s.h; ++y)
        std::memcpy(&a[static_cast<std::size_t>(y) * s.stride], &noise[static_cast<std::size_t>(y) * s.stride],
                    static_cast<std::size_t>(s.w) * 4);
    cached.render(a.data(), s.w, s.h, s.stride);
    plain.render(b.data(), s.w, s.h, s.stride);
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && differ++ == 0) first = i;
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ at " << s.w << "x" << s.h << ", first at ("
                                         << first % s.stride << "," << first / s.stride << "): " << std::hex << a[first]
                                         << " instead of " << b[first];
}

// Two players of the same movie on the same clock, one keeping its picture
// between renders and one drawing everything every time.
struct Pair final {
    ManualClock clock;
    std::unique_ptr<Player> cached, plain;

    Pair(const std::vector<std::uint8_t>& bytes, std::int64_t start_ms, Limits limits = {}) {
        *clock.now = start_ms;
        cached = load(bytes, clock.clock(), limits);
        plain = load(bytes, clock.clock(), without_cache(limits));
    }
    void advance(std::int64_t ms) {
        *clock.now += ms;
        ASSERT_TRUE(cached->advance_frame().ok());
        ASSERT_TRUE(plain->advance_frame().ok());
    }
};

TEST(SwfRenderCache, ClockFramesMatchFullRendersAcrossSizesAndBudgets) {
    // Budgets run out below, at and above the hands; the cached part must
    // have used up its share.
    const std::size_t budgets[] = {Limits{}.max_render_segments, 40, 120, 260};
    const Size sizes[] = {{400, 400, 400}, {540, 540, 540}, {333, 200, 340}};
    for (std::size_t budget : budgets) {
        Limits limits;
        limits.max_render_segments = budget;
        // 12:59:40: the hour hand turns a minute in, at the bottom of the hands.
        Pair p(make_clock_movie(false), 1'700'000'000'000 + ((12 * 60 + 59) * 60 + 40 - 1'700'000'000 % 86400) * 1000,
               limits);
        for (int frame = 1; frame <= 40; ++frame) {
            p.advance(frame % 4 == 0 ? 250 : 1000);
            const Size& s = sizes[(frame / 8) % 3];
            SCOPED_TRACE("budget " + std::to_string(budget) + ", frame " + std::to_string(frame));
            ASSERT_TRUE(same_pixels(*p.cached, *p.plain, s));
            if (frame % 5 == 0) {
                ASSERT_TRUE(same_pixels(*p.cached, *p.plain, s));  // nothing changed since
            }
        }
    }
}

// A movie that changes something low in the display list in every way the
// list can change, while a clip on top turns every frame:
//   depth 1  a gradient backdrop the root timeline moves, removes and replaces
//   depth 2  a sprite whose own timeline moves, swaps and removes its square
//   depth 3  "low", a circle that scripts move, hide and fade
//   depth 9  "top", a square that scripts turn
// The sprite changes on frames 1, 4, 7..., the root and the scripts on
// frames 3, 6, 9...; between them only the top turns, so that every change
// low in the list comes after a render that kept the picture up to the top.
std::vector<std::uint8_t> busy_movie() {
    ShapeWriter backdrop(1, 3);
    backdrop.styles(0,
                    backdrop.add_fill(radial_gradient(gradient_box(1000, 1000, 2400, 2400),
                                                      {{0, {250, 240, 200, 255}}, {255, {20, 60, 90, 255}}})),
                    0);
    backdrop.polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}});
    ShapeWriter circle(4, 3);
    circle.styles(0, circle.add_fill(solid({30, 200, 90, 160})), 0);
    circle.circle(0, 0, 500);

    Place move;
    move.depth = 1;
    move.move = true;
    move.matrix = translate(500, 300);
    TimelineWriter square;  // depth 2's sprite, twelve frames
    for (const auto& change : {place(1, 2, translate(200, 200)), place_object(move),
                               (move.character = 3, place_object(move)), remove_object(1)}) {
        square.add(change);
        for (int i = 0; i < 3; ++i) square.show_frame();
    }

    TimelineWriter turning;
    turning.add(place(1, 3, translate(-300, -300)));
    turning.show_frame();

    auto set = [](const char* clip, const char* property, double value) {
        ActionWriter a;
        a.push({clip}).op(op::GetVariable).push({property, value}).op(op::SetMember);
        return a;
    };
    Place shift;
    shift.depth = 1;
    shift.move = true;
    shift.matrix = translate(-100, 50);
    // What every third frame of the root changes, low in the list.
    const std::vector<std::vector<std::uint8_t>> changes = {
        place_object(shift),
        do_action(set("low", "_x", 30).bytes()),
        remove_object(1),
        do_action(set("low", "_visible", 0).bytes()),
        do_action(set("low", "_visible", 1).bytes()),
        place(1, 4, translate(400, 1500)),
        do_action(set("low", "_alpha", 40).bytes()),
        do_action(set("low", "_xscale", 150).bytes()),
    };

    MovieWriter m(7, 100, 100, 12);
    m.add(backdrop.finish());
    m.add(rect_shape(2, 0, 0, 30, 30, {220, 40, 40, 255}));
    m.add(rect_shape(3, 0, 0, 30, 30, {40, 40, 220, 200}));
    m.add(circle.finish());
    m.add(define_sprite(10, square));
    m.add(define_sprite(11, turning));
    m.add(place(1, 1));
    m.add(place(2, 10, translate(600, 600)));
    m.add(place(3, 11, translate(1000, 1000), "low"));
    m.add(place(9, 11, translate(1400, 600), "top"));
    for (int frame = 1; frame <= 24; ++frame) {
        if (frame % 3 == 0) m.add(changes[frame / 3 - 1]);
        m.add(do_action(set("top", "_rotation", frame * 10).bytes()));
        m.show_frame();
    }
    return m.finish(false);
}

TEST(SwfRenderCache, ChangesLowInTheListMatchFullRenders) {
    // The root loops through its 24 frames; going back rebuilds its list.
    Pair p(busy_movie(), 0);
    const Size sizes[] = {{100, 100, 100}, {237, 180, 256}};
    for (int frame = 1; frame <= 56; ++frame) {
        p.advance(83);
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_TRUE(same_pixels(*p.cached, *p.plain, sizes[frame / 30]));
    }
}

// A square whose shadow a later frame changes in place (a PlaceObject3
// move with other filters): the kept picture must not stand for it.
TEST(SwfRenderCache, FiltersChangedByALaterFrameAreDrawnAgain) {
    MovieWriter m(8, 100, 100, 12);
    m.add(rect_shape(1, 0, 0, 30, 30, {40, 40, 220, 255}));
    Filter shadow;
    shadow.color = {0, 0, 0, 200};
    shadow.blur_x = shadow.blur_y = 2;
    shadow.distance = 4;
    Place p;
    p.depth = 1;
    p.character = 1;
    p.matrix = translate(600, 600);
    p.filters = {shadow};
    m.add(place_object(p));
    m.show_frame();
    Place moved;
    moved.depth = 1;
    moved.move = true;
    shadow.distance = 20;
    shadow.color = {200, 0, 0, 255};
    moved.filters = {shadow};
    m.add(place_object(moved));
    m.show_frame();
    Pair pair(m.finish(false), 0);
    for (int frame = 1; frame <= 3; ++frame) {
        pair.advance(83);
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_TRUE(same_pixels(*pair.cached, *pair.plain, Size{100, 100, 100}));
    }
}

TEST(SwfRenderCache, NothingDrawnBelowTheChangeMatchesFullRenders) {
    // An empty clip under a turning translucent square: the picture below
    // the square is empty, and cairo draws the first shape on a cleared
    // surface with other rounding than over transparent pixels.
    TimelineWriter empty;
    empty.show_frame();
    TimelineWriter turning;
    turning.add(place(1, 1, translate(-300, -300)));
    turning.show_frame();
    MovieWriter m(7, 100, 100, 12);
    m.add(rect_shape(1, 0, 0, 30, 30, {40, 40, 220, 200}));
    m.add(define_sprite(10, empty));
    m.add(define_sprite(11, turning));
    m.add(place(1, 10));
    m.add(place(2, 11, translate(1000, 1000), "top"));
    for (int frame = 1; frame <= 6; ++frame) {
        ActionWriter turn;
        turn.push({"top"}).op(op::GetVariable).push({"_rotation", frame * 17}).op(op::SetMember);
        m.add(do_action(turn.bytes()));
        m.show_frame();
    }
    Pair p(m.finish(false), 0);
    for (int frame = 1; frame <= 12; ++frame) {
        p.advance(83);
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_TRUE(same_pixels(*p.cached, *p.plain, frame <= 6 ? Size{100, 100, 100} : Size{150, 120, 150}));
    }
}

}  // namespace
}  // namespace tavrin::swf::testing
