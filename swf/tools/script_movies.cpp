#include "tools/script_movies.h"
#include "tools/drawing_movies.h"

#include "parser/types.h"
#include "tools/action_writer.h"
#include "tools/swf_writer.h"

namespace tavrin::swf::writer {
namespace {

constexpr double kPx = 20;
constexpr int kStage = 400;
enum : std::uint16_t { kDial = 1, kHandShape = 2, kHand = 3, kSquare = 4 };

std::vector<std::uint8_t> dial() {
    ShapeWriter s(kDial, 3);
    s.styles(0, s.add_fill(solid({30, 60, 20, 255})), 0);
    s.circle(kStage / 2 * kPx, kStage / 2 * kPx, 180 * kPx);
    return s.finish();
}

// A hand pointing up from its pivot, 150 px long.
std::vector<std::uint8_t> hand_shape() {
    ShapeWriter s(kHandShape, 3);
    s.styles(0, s.add_fill(solid({230, 220, 120, 255})), 0);
    s.polygon({{-6 * kPx, 10 * kPx}, {6 * kPx, 10 * kPx}, {2 * kPx, -150 * kPx}, {-2 * kPx, -150 * kPx}});
    return s.finish();
}

std::vector<std::uint8_t> hand_clip() {
    TimelineWriter t;
    Place p;
    p.character = kHandShape;
    t.add(place_object(p));
    t.show_frame();
    return define_sprite(kHand, t);
}

// A dial and `names.size()` hands at the centre, named as given.
MovieWriter dial_movie(const std::vector<std::string>& names, std::vector<Place> extra = {}) {
    MovieWriter m(7, kStage, kStage, 12);
    m.add(dial());
    m.add(hand_shape());
    m.add(hand_clip());
    Place d;
    d.character = kDial;
    m.add(place_object(d));
    std::uint16_t depth = 2;
    for (const auto& n : names) {
        Place p;
        p.depth = depth++;
        p.character = kHand;
        p.name = n;
        p.matrix = translate(kStage / 2 * kPx, kStage / 2 * kPx);
        m.add(place_object(p));
    }
    for (auto& p : extra) m.add(place_object(p));
    return m;
}

std::vector<std::uint8_t> finish(MovieWriter m, const ActionWriter& script) {
    if (!script.body().empty()) m.add(do_action(script.bytes()));
    m.show_frame();
    return m.finish(false);
}

// Hands turned by onClipEvent: load sets the scale, enterFrame turns the
// hand to the seconds of the date, every frame.
NamedMovie clip_events() {
    ActionWriter load;
    load.push({"", 2, 60}).op(op::SetProperty);  // _xscale = 60 (index 2, "" = this clip)
    ActionWriter enter;
    enter.push({"", 10, 0, "Date"})
        .op(op::NewObject)
        .push({0})
        .op(op::StackSwap)
        .push({"getSeconds"})
        .op(op::CallMethod)
        .push({6})
        .op(op::Multiply)
        .op(op::SetProperty);
    MovieWriter m = dial_movie({});
    Place p;
    p.depth = 2;
    p.character = kHand;
    p.name = "sec";
    p.matrix = translate(kStage / 2 * kPx, kStage / 2 * kPx);
    p.clip_events = {{ClipAction::load, load.bytes()}, {ClipAction::enter_frame, enter.bytes()}};
    m.add(place_object(p));
    return {"script-clip-events", finish(std::move(m), {})};
}

// A hand that an interval turns to the minutes of the date, another that a
// cleared interval never touches.
NamedMovie intervals() {
    ActionWriter tick;
    tick.push({"hand", 10, 0, "Date"})
        .op(op::NewObject)
        .push({0})
        .op(op::StackSwap)
        .push({"getMinutes"})
        .op(op::CallMethod)
        .push({6})
        .op(op::Multiply)
        .op(op::SetProperty);
    ActionWriter never;
    never.push({"other", 10, 180}).op(op::SetProperty);
    ActionWriter a;
    a.push({"other", 10, 90})
        .op(op::SetProperty)
        .push({100})
        .define_function("", {}, tick)
        .push({2, "setInterval"})
        .op(op::CallFunction)
        .op(op::Pop)
        .push({"id", 50})
        .define_function("", {}, never)
        .push({2, "setInterval"})
        .op(op::CallFunction)
        .op(op::SetVariable)
        .push({"id"})
        .op(op::GetVariable)
        .push({1, "clearInterval"})
        .op(op::CallFunction)
        .op(op::Pop)
        .op(op::Stop);
    return {"script-intervals", finish(dial_movie({"hand", "other"}), a)};
}

// Four hands whose angles come out of String methods and conversions.
NamedMovie strings() {
    ActionWriter a;
    // h1._rotation = parseInt("0x1E") * 3                       -> 90
    a.push({"h1", 10, "0x1E", 1, "parseInt"}).op(op::CallFunction).push({3}).op(op::Multiply).op(op::SetProperty);
    // h2._rotation = Number("12:34:56".split(":")[1]) * 6       -> 204
    a.push({"h2", 10, ":", 1, "12:34:56", "split"})
        .op(op::CallMethod)
        .push({"1"})
        .op(op::GetMember)
        .push({1, "Number"})
        .op(op::CallFunction)
        .push({6})
        .op(op::Multiply)
        .op(op::SetProperty);
    // h3._rotation = ("hello".indexOf("l") + "hello".lastIndexOf("l")) * 20 + "ab".length   -> 102
    a.push({"h3", 10, "l", 1, "hello", "indexOf"})
        .op(op::CallMethod)
        .push({"l", 1, "hello", "lastIndexOf"})
        .op(op::CallMethod)
        .op(op::Add2)
        .push({20})
        .op(op::Multiply)
        .push({"ab", "length"})
        .op(op::GetMember)
        .op(op::Add2)
        .op(op::SetProperty);
    // h4._rotation = "clock".toUpperCase().charCodeAt(2) + parseFloat(" 1.5e2x") + Number("x05y".substr(1, 2))
    //              = 79 + 150 + 5                            -> 234
    a.push({"h4", 10, 2, 1, 0, "clock", "toUpperCase"})
        .op(op::CallMethod)
        .push({"charCodeAt"})
        .op(op::CallMethod)
        .push({" 1.5e2x", 1, "parseFloat"})
        .op(op::CallFunction)
        .op(op::Add2)
        .push({2, 1, 2, "x05y", "substr"})
        .op(op::CallMethod)
        .push({1, "Number"})
        .op(op::CallFunction)
        .op(op::Add2)
        .op(op::SetProperty);
    a.op(op::Stop);
    return {"script-strings", finish(dial_movie({"h1", "h2", "h3", "h4"}), a)};
}

// with (hand) { _rotation = 45; _yscale = 70 } leaves nothing on the stack:
// the SetProperty after it uses the values pushed before it.
NamedMovie with_block() {
    ActionWriter body;
    body.push({"_rotation", 45}).op(op::SetVariable).push({"_yscale", 70}).op(op::SetVariable);
    ActionWriter a;
    a.push({"other", 10, 300}).push({"hand"}).op(op::GetVariable).with(body).op(op::SetProperty).op(op::Stop);
    return {"script-with", finish(dial_movie({"hand", "other"}), a)};
}

// A square placed plain on frame 1, moved and tinted red on frame 2; frame 3
// goes back to frame 1 and stops, where the square must be plain again.
NamedMovie backwards_goto() {
    MovieWriter m(7, kStage, kStage, 12);
    ShapeWriter sq(kSquare, 3);
    sq.styles(0, sq.add_fill(solid({40, 90, 200, 255})), 0);
    sq.polygon({{100 * kPx, 100 * kPx}, {300 * kPx, 100 * kPx}, {300 * kPx, 300 * kPx}, {100 * kPx, 300 * kPx}});
    m.add(sq.finish());
    TimelineWriter t;
    Place inner;
    inner.character = kSquare;
    t.add(place_object(inner));
    t.show_frame();
    m.add(define_sprite(kHand, t));
    Place p;
    p.character = kHand;
    m.add(place_object(p));
    m.show_frame();
    Place moved;
    moved.move = true;
    moved.matrix = translate(40 * kPx, 0);
    moved.color = ColorTransform{0.3, 0.3, 0.3, 1, 180, 0, 0, 0};
    m.add(place_object(moved));
    m.show_frame();
    ActionWriter back;
    back.push({1}).goto_frame2(false);
    m.add(do_action(back.bytes()));
    m.show_frame();
    return {"script-backwards-goto", m.finish(false)};
}

}  // namespace

std::vector<NamedMovie> script_movies() {
    std::vector<NamedMovie> out{clip_events(), intervals(), strings(), with_block(), backwards_goto()};
    // Two seconds at 12 frames a second: clip events and intervals have run
    // several times and the gotos are done.
    for (auto& m : out) m.frames = 24;
    for (auto& m : drawing_movies()) out.push_back(std::move(m));
    return out;
}

}  // namespace tavrin::swf::writer
