// Movies that break a rule of the format, or take long over a frame, yet
// play on: a placement at a taken depth, a frame over the time budget, a
// file cut short at its end.
#include <memory>
#include <string>

#include "tests/fixtures.h"

namespace tavrin::swf::testing {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// Sprite 2 shows a red square in its first frame; its second frame places
// the sprite itself, without the move flag, at the square's depth, and
// stops there.
std::vector<std::uint8_t> sprite_placing_itself_at_a_taken_depth() {
    TimelineWriter t;
    t.add(place(1, 1));
    t.show_frame();
    t.add(place(1, 2));
    ActionWriter stop;
    stop.op(op::Stop);
    t.add(do_action(stop.bytes()));
    t.show_frame();
    return movie(40, 40, {rect_shape(1, 0, 0, 20, 20, kRed), define_sprite(2, t), place(1, 2)});
}

TEST(SwfLenientPlay, PlacementAtATakenDepthIsIgnored) {
    auto p = load(sprite_placing_itself_at_a_taken_depth());
    ASSERT_TRUE(p);
    for (int f = 0; f < 100; ++f) {
        auto r = p->advance_frame();
        ASSERT_TRUE(r.ok()) << "frame " << f << ": " << r.error().message;
    }
    Image img(40, 40);
    img.draw(*p);
    EXPECT_TRUE(pixel_is(img, 10, 10, kRed));
    EXPECT_TRUE(pixel_is(img, 30, 30, kClear));
}

// A red square in a sprite named "box"; each script runs in the root's
// frame given with it, and the root has `count` frames.
std::vector<std::uint8_t> box_movie(const std::vector<std::pair<int, ActionWriter>>& scripts, int count) {
    MovieWriter m(7, 100, 100, 12);
    m.add(rect_shape(1, 0, 0, 20, 20, kRed));
    TimelineWriter t;
    t.add(place(1, 1));
    t.show_frame();
    m.add(define_sprite(2, t));
    m.add(place(1, 2, {}, "box"));
    for (int f = 0; f < count; ++f) {
        for (const auto& [frame, code] : scripts)
            if (frame == f) m.add(do_action(code.bytes()));
        m.show_frame();
    }
    return m.finish(false);
}

// `box._x = 50`, then stop.
ActionWriter move_box_and_stop() {
    ActionWriter a;
    a.push({"box"}).op(op::GetVariable).push({"_x", 50}).op(op::SetMember).op(op::Stop);
    return a;
}

// Counts to `n` (about eight actions a turn), then moves the box and stops.
ActionWriter count_then_move_box(int n) {
    ActionWriter a;
    a.push({"i", 0})
        .op(op::SetVariable)
        .label("top")
        .push({"i", "i"})
        .op(op::GetVariable)
        .op(op::Increment)
        .op(op::SetVariable)
        .push({"i"})
        .op(op::GetVariable)
        .push({n})
        .op(op::Less2)
        .if_true("top")
        .push({"box"})
        .op(op::GetVariable)
        .push({"_x", 50})
        .op(op::SetMember)
        .op(op::Stop);
    return a;
}

ActionWriter endless_loop() {
    ActionWriter a;
    a.label("top").push({1}).op(op::Pop).jump("top");
    return a;
}

// A processor clock that moves one millisecond each time it is read; the
// script machine reads it every 1024 actions.
Clock ticking_cpu_clock() {
    auto t = std::make_shared<std::int64_t>(0);
    Clock c = fixed_clock(0);
    c.cpu_us = [t] { return *t += 1000; };
    return c;
}

// The box has moved right: its square now covers x 50..70.
::testing::AssertionResult box_moved(const Player& p) {
    Image img(100, 100);
    img.draw(p);
    auto at_new = pixel_is(img, 60, 10, kRed);
    if (!at_new) return at_new;
    return pixel_is(img, 10, 10, kClear);
}

TEST(SwfLenientPlay, OneSlowFrameDoesNotStopTheMovie) {
    // Some 45 ms of processor time: over the budget, under the cut.
    auto slow = load(box_movie({{0, count_then_move_box(4500)}}, 1), ticking_cpu_clock());
    ASSERT_TRUE(slow);
    for (int f = 0; f < 30; ++f) {
        auto r = slow->advance_frame();
        ASSERT_TRUE(r.ok()) << "frame " << f << ": " << r.error().message;
    }
    EXPECT_TRUE(box_moved(*slow)) << "the slow frame's script was not finished";

    // A frame cut short keeps the movie playing: the next frame's script runs.
    auto cut = load(box_movie({{0, endless_loop()}, {1, move_box_and_stop()}}, 2), ticking_cpu_clock());
    ASSERT_TRUE(cut);
    for (int f = 0; f < 5; ++f) {
        auto r = cut->advance_frame();
        ASSERT_TRUE(r.ok()) << "frame " << f << ": " << r.error().message;
    }
    EXPECT_TRUE(box_moved(*cut));
}

// A movie over its budget frame after frame stops, by either clock; each
// frame is cut and hands control back before that.
TEST(SwfLenientPlay, AMovieThatStaysOverItsBudgetStops) {
    for (bool cpu : {true, false}) {
        auto t = std::make_shared<std::int64_t>(0);
        Clock clock = fixed_clock(0);
        (cpu ? clock.cpu_us : clock.steady_us) = [t] { return *t += 1000; };
        std::vector<std::pair<int, ActionWriter>> scripts;
        for (int f = 0; f < 20; ++f) scripts.emplace_back(f, endless_loop());
        auto p = load(box_movie(scripts, 20), clock);
        ASSERT_TRUE(p);
        Limits defaults;
        int frames = 0;
        std::string error;
        while (frames < 20 && error.empty()) {
            auto r = p->advance_frame();
            ++frames;
            if (!r.ok()) error = r.error().message;
        }
        EXPECT_EQ(frames, defaults.max_slow_frames_in_a_row) << (cpu ? "processor clock" : "steady clock");
        EXPECT_NE(error.find("longer than 30 ms in 8 frames in a row"), std::string::npos) << error;
        EXPECT_FALSE(p->advance_frame().ok());
    }
}

// Two frames with a square each, then a tag cut short at the end of the file.
TEST(SwfLenientPlay, FileCutShortPlaysWhatItHas) {
    MovieWriter m(7, 40, 40, 12);
    m.add(rect_shape(1, 0, 0, 20, 20, kRed));
    m.add(place(1, 1));
    m.show_frame();
    Place moved;
    moved.depth = 1;
    moved.move = true;
    moved.matrix = translate(400, 400);
    m.add(place_object(moved));
    m.show_frame();
    auto whole = m.finish(false);
    auto last_shape = rect_shape(3, 0, 0, 40, 40, {0, 0, 255, 255});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> tail;
    } cases[] = {
        {"a tag cut short", {last_shape.begin(), last_shape.end() - 6}},
        {"a tag header cut short", {0x3F}},
        {"a long-form length cut short", {0xBF, 0x00, 0x10}},
        {"a length a million bytes past the end", {0x7F, 0x00, 0x40, 0x42, 0x0F, 0x00, 1, 2}},
    };
    for (const auto& c : cases) {
        auto bytes = whole;
        bytes.resize(bytes.size() - 2);  // the End tag
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(bytes.size() >> (8 * i));
        auto p = load(bytes);
        ASSERT_TRUE(p) << c.what;
        ASSERT_TRUE(p->advance_frame().ok()) << c.what;
        Image first(40, 40);
        first.draw(*p);
        EXPECT_TRUE(pixel_is(first, 10, 10, kRed)) << c.what;
        ASSERT_TRUE(p->advance_frame().ok()) << c.what;
        Image second(40, 40);
        second.draw(*p);
        EXPECT_TRUE(pixel_is(second, 30, 30, kRed)) << c.what;
        EXPECT_TRUE(pixel_is(second, 10, 10, kClear)) << c.what;
    }
}

}  // namespace
}  // namespace tavrin::swf::testing
