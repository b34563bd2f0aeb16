#include "tools/clock_movie.h"

#include <cmath>
#include <numbers>

#include "tools/action_writer.h"
#include "tools/swf_writer.h"

namespace tavrin::swf::writer {
namespace {

// The window's palette.
constexpr Rgba kBackground{2, 15, 0, 255};
constexpr Rgba kDarkGreen{96, 128, 49, 255};
constexpr Rgba kLightGreen{189, 215, 151, 255};
constexpr Rgba kFaceCentre{24, 46, 12, 255};
constexpr Rgba kBezelShade{40, 62, 18, 255};
constexpr Rgba kSecondHand{165, 205, 90, 255};

constexpr double kPx = 20;  // twips per pixel
constexpr double kCentre = kClockStagePx / 2 * kPx;

enum : std::uint16_t {
    kDial = 1,
    kTicks = 2,
    kHourShape = 3,
    kMinuteShape = 4,
    kSecondShape = 5,
    kCap = 6,
    kGlass = 7,
    kHourClip = 11,
    kMinuteClip = 12,
    kSecondClip = 13,
};

LineStyle line(double px, Rgba c) {
    LineStyle l;
    l.width = static_cast<std::uint16_t>(std::lround(px * kPx));
    l.color = c;
    return l;
}

// Bezel ring and face share the inner circle: its edges carry the bezel on
// one side and the face on the other.
std::vector<std::uint8_t> dial() {
    ShapeWriter s(kDial, 3);
    int bezel = s.add_fill(radial_gradient(gradient_box(-40 * kPx, -60 * kPx, 520 * kPx, 520 * kPx),
                                           {{0, kLightGreen}, {150, kDarkGreen}, {255, kBezelShade}}));
    int face = s.add_fill(radial_gradient(gradient_box(0, 0, 364 * kPx, 364 * kPx),
                                          {{0, kFaceCentre}, {200, {8, 26, 3, 255}}, {255, kBackground}}));
    int rim = s.add_line(line(1.5, kBackground));
    int ring = s.add_line(line(1, {96, 128, 49, 110}));
    s.styles(0, bezel, 0);
    s.circle(0, 0, 196 * kPx);
    s.styles(bezel, face, rim);
    s.circle(0, 0, 182 * kPx);
    s.styles(0, 0, ring);
    s.circle(0, 0, 138 * kPx);
    return s.finish();
}

void tick_mark(ShapeWriter& s, double angle, double half_width, double r_in, double r_out) {
    std::vector<std::pair<double, double>> local{
        {-half_width, -r_out}, {half_width, -r_out}, {half_width, -r_in}, {-half_width, -r_in}};
    double c = std::cos(angle), sn = std::sin(angle);
    std::vector<std::pair<double, double>> pts;
    for (auto [x, y] : local) pts.emplace_back((x * c - y * sn) * kPx, (x * sn + y * c) * kPx);
    s.polygon(pts);
}

std::vector<std::uint8_t> ticks() {
    ShapeWriter s(kTicks, 3);
    int minute = s.add_fill(solid(kDarkGreen));
    int hour = s.add_fill(solid(kLightGreen));
    for (int i = 0; i < 60; ++i) {
        double a = i * std::numbers::pi / 30;
        if (i % 5 == 0) {
            s.styles(0, hour, 0);
            bool quarter = i % 15 == 0;
            tick_mark(s, a, quarter ? 4.5 : 3, quarter ? 140 : 150, 174);
        } else {
            s.styles(0, minute, 0);
            tick_mark(s, a, 1.2, 164, 174);
        }
    }
    return s.finish();
}

// A hand pointing up from its pivot at the origin, points in pixels,
// listed clockwise.
std::vector<std::uint8_t> hand(std::uint16_t id, const std::vector<std::pair<double, double>>& pts, Rgba fill,
                               Rgba outline) {
    ShapeWriter s(id, 3);
    int f = s.add_fill(solid(fill));
    int l = s.add_line(line(1, outline));
    s.styles(0, f, l);
    std::vector<std::pair<double, double>> twips;
    for (auto [x, y] : pts) twips.emplace_back(x * kPx, y * kPx);
    s.polygon(twips);
    return s.finish();
}

std::vector<std::uint8_t> second_hand() {
    ShapeWriter s(kSecondShape, 3);
    int f = s.add_fill(solid(kSecondHand));
    s.styles(0, f, 0);
    s.polygon({{-1.2 * kPx, -168 * kPx}, {1.2 * kPx, -168 * kPx}, {2 * kPx, 40 * kPx}, {-2 * kPx, 40 * kPx}});
    s.styles(0, f, 0);
    s.circle(0, 30 * kPx, 7 * kPx);
    return s.finish();
}

std::vector<std::uint8_t> cap() {
    ShapeWriter s(kCap, 3);
    int f = s.add_fill(
        radial_gradient(gradient_box(-3 * kPx, -3 * kPx, 22 * kPx, 22 * kPx), {{0, kLightGreen}, {255, kDarkGreen}}));
    int dot = s.add_fill(solid(kBackground));
    s.styles(0, f, 0);
    s.circle(0, 0, 9 * kPx);
    s.styles(0, dot, 0);
    s.circle(0, 0, 2.5 * kPx);
    return s.finish();
}

// A faint sheen over the upper half of the face.
std::vector<std::uint8_t> glass() {
    ShapeWriter s(kGlass, 3);
    int f = s.add_fill(linear_gradient(gradient_box(0, -60 * kPx, 300 * kPx, 300 * kPx, std::numbers::pi / 2),
                                       {{0, {255, 255, 255, 34}}, {255, {255, 255, 255, 0}}}));
    s.styles(0, f, 0);
    s.circle(0, -20 * kPx, 150 * kPx);
    return s.finish();
}

std::vector<std::uint8_t> clip_of(std::uint16_t clip_id, std::uint16_t shape_id) {
    TimelineWriter t;
    Place p;
    p.character = shape_id;
    t.add(place_object(p));
    t.show_frame();
    return define_sprite(clip_id, t);
}

// tick() reads the local time and turns the hands; the second hand moves
// in whole seconds, the minute hand a tenth of a degree a second, the hour
// hand half a degree a minute. Set every frame, values that did not change
// leave the picture as it was.
std::vector<std::uint8_t> clock_script() {
    ActionWriter tick;
    tick.push({0, Const{1}})
        .op(op::NewObject)
        .store_register(2)
        .op(op::Pop)
        .push({0, Reg{2}, Const{4}})
        .op(op::CallMethod)
        .store_register(3)
        .op(op::Pop)
        .push({0, Reg{2}, Const{3}})
        .op(op::CallMethod)
        .store_register(4)
        .op(op::Pop)
        .push({Reg{1}, Const{7}})
        .op(op::GetMember)
        .push({Const{8}, Reg{3}, 6})
        .op(op::Multiply)
        .op(op::SetMember)
        .push({Reg{1}, Const{6}})
        .op(op::GetMember)
        .push({Const{8}, Reg{4}, 6})
        .op(op::Multiply)
        .push({Reg{3}, 0.1})
        .op(op::Multiply)
        .op(op::Add2)
        .op(op::SetMember)
        .push({Reg{1}, Const{5}})
        .op(op::GetMember)
        .push({Const{8}, 0, Reg{2}, Const{2}})
        .op(op::CallMethod)
        .push({12})
        .op(op::Modulo)
        .push({30})
        .op(op::Multiply)
        .push({Reg{4}, 0.5})
        .op(op::Multiply)
        .op(op::Add2)
        .op(op::SetMember);

    ActionWriter frame;
    frame
        .constant_pool({"tick", "Date", "getHours", "getMinutes", "getSeconds", "hourHand", "minuteHand", "secondHand",
                        "_rotation", "onEnterFrame", "this"})
        .define_function2("tick", 5, kPreloadThis | kSuppressArguments | kSuppressSuper, {}, tick)
        .push({Const{10}})
        .op(op::GetVariable)
        .push({Const{9}, Const{0}})
        .op(op::GetVariable)
        .op(op::SetMember)
        .push({0, Const{10}})
        .op(op::GetVariable)
        .push({Const{9}})
        .op(op::CallMethod)
        .op(op::Pop)
        .op(op::Stop);
    return frame.bytes();
}

}  // namespace

std::vector<std::uint8_t> make_clock_movie(bool compress) {
    MovieWriter m(7, kClockStagePx, kClockStagePx, kClockFrameRate);
    BitWriter bg;
    bg.rgb(kBackground);
    m.add(tag(TagCode::SetBackgroundColor, bg.take()));
    m.add(dial());
    m.add(ticks());
    m.add(hand(kHourShape, {{0, -104}, {8, -24}, {5, 22}, {-5, 22}, {-8, -24}}, kLightGreen, kBackground));
    m.add(hand(kMinuteShape, {{0, -162}, {6, -30}, {4, 26}, {-4, 26}, {-6, -30}}, kLightGreen, kBackground));
    m.add(second_hand());
    m.add(cap());
    m.add(glass());
    m.add(clip_of(kHourClip, kHourShape));
    m.add(clip_of(kMinuteClip, kMinuteShape));
    m.add(clip_of(kSecondClip, kSecondShape));

    const Matrix centre = translate(kCentre, kCentre);
    auto put = [&](std::uint16_t depth, std::uint16_t id, const char* name) {
        Place p;
        p.depth = depth;
        p.character = id;
        p.matrix = centre;
        if (name) p.name = name;
        m.add(place_object(p));
    };
    put(1, kDial, nullptr);
    put(2, kTicks, nullptr);
    put(3, kHourClip, "hourHand");
    put(4, kMinuteClip, "minuteHand");
    put(5, kSecondClip, "secondHand");
    put(6, kCap, nullptr);
    put(7, kGlass, nullptr);
    m.add(do_action(clock_script()));
    m.show_frame();
    return m.finish(compress);
}

}  // namespace tavrin::swf::writer
