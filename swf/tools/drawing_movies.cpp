// Movies whose pictures scripts make: a dial drawn with the drawing API,
// and clips attached, duplicated and coloured by a script with a text
// field made by it. Written for swfgen's script set and the fuzz seeds.
#include "tools/drawing_movies.h"

#include "tools/action_writer.h"

namespace tavrin::swf::writer {
namespace {

constexpr double kPx = 20;

// obj.name(args...), the result dropped.
void call(ActionWriter& a, const char* obj, const char* name, std::vector<PushValue> args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.push({*it});
    a.push({static_cast<int>(args.size()), obj}).op(op::GetVariable).push({name}).op(op::CallMethod).op(op::Pop);
}

// A dial: a radial gradient disc of eight curves, a square frame in a
// thick mitred line, and a hand drawn over both with a gradient line.
NamedMovie drawn_dial() {
    MovieWriter m(8, 400, 400, 12);
    ActionWriter a;
    a.push({"box", "matrixType", "box", "x", 60, "y", 60, "w", 280, "h", 280, "r", 0, 6}).op(op::InitObject);
    a.op(op::DefineLocal);
    a.push({255, 0, 2}).op(op::InitArray).store_register(1).op(op::Pop);
    a.push({100, 100, 2}).op(op::InitArray).store_register(2).op(op::Pop);
    a.push({0x203060, 0xF0F0FF, 2}).op(op::InitArray).store_register(3).op(op::Pop);
    a.push({"box"}).op(op::GetVariable).push({Reg{1}, Reg{2}, Reg{3}, "radial", 5, "this"}).op(op::GetVariable);
    a.push({"beginGradientFill"}).op(op::CallMethod).op(op::Pop);
    // Eight quadratic arcs round (200, 200), radius 140.
    const double c = 200, r = 140, k = 0.4142135623730951;  // tan(22.5 degrees)
    const double pts[8][2] = {{1, 0},  {0.7071, 0.7071},   {0, 1},  {-0.7071, 0.7071},
                              {-1, 0}, {-0.7071, -0.7071}, {0, -1}, {0.7071, -0.7071}};
    call(a, "this", "moveTo", {c + r, c});
    for (int i = 0; i < 8; ++i) {
        const double* p = pts[i];
        const double* q = pts[(i + 1) % 8];
        double mx = p[0] - k * p[1], my = p[1] + k * p[0];  // the tangents' meeting point
        call(a, "this", "curveTo", {c + r * mx, c + r * my, c + r * q[0], c + r * q[1]});
    }
    call(a, "this", "endFill", {});
    call(a, "this", "lineStyle", {12, 0x804020, 100, false, "normal", "square", "miter", 3});
    call(a, "this", "moveTo", {40, 40});
    for (auto [x, y] : {std::pair{360, 40}, {360, 360}, {40, 360}, {40, 40}}) call(a, "this", "lineTo", {x, y});
    call(a, "this", "lineStyle", {8, 0, 100});
    a.push({"m", "matrixType", "box", "x", 200, "y", 100, "w", 100, "h", 100, "r", 1.5707963, 6}).op(op::InitObject);
    a.op(op::DefineLocal);
    a.push({"m"}).op(op::GetVariable).push({Reg{1}, Reg{2}, 0xFF0000, 0xFFFF00, 2}).op(op::InitArray);
    a.push({"linear", 5, "this"}).op(op::GetVariable).push({"lineGradientStyle"}).op(op::CallMethod).op(op::Pop);
    call(a, "this", "moveTo", {200, 200});
    call(a, "this", "lineTo", {200, 90});
    m.add(do_action(a.bytes()));
    m.show_frame();
    return {"script-drawing", m.finish(false)};
}

// A symbol attached three times by its linkage name, one copy duplicated
// and recoloured, a script-made clip drawn into, and a text field with a
// coloured background and border.
NamedMovie attached_clips() {
    MovieWriter m(8, 400, 400, 12);
    ShapeWriter sq(1, 3);
    sq.styles(0, sq.add_fill(solid({40, 90, 200, 255})), 0);
    sq.polygon({{0, 0}, {60 * kPx, 0}, {60 * kPx, 60 * kPx}, {0, 60 * kPx}});
    m.add(sq.finish());
    TimelineWriter t;
    Place inner;
    inner.character = 1;
    t.add(place_object(inner));
    t.show_frame();
    m.add(define_sprite(2, t));
    m.add(export_assets(2, "tile"));
    ActionWriter a;
    for (int i = 0; i < 3; ++i) {
        std::string name = "t" + std::to_string(i);
        call(a, "this", "attachMovie", {"tile", name, i + 1});
        a.push({name}).op(op::GetVariable).push({"_x", 40 + 80 * i}).op(op::SetMember);
        a.push({name}).op(op::GetVariable).push({"_y", 40}).op(op::SetMember);
    }
    call(a, "t1", "duplicateMovieClip", {"copy", 10});
    a.push({"copy"}).op(op::GetVariable).push({"_y", 140}).op(op::SetMember);
    a.push({"copy"}).op(op::GetVariable).push({1, "Color"}).op(op::NewObject).store_register(1).op(op::Pop);
    a.push({0xC03020, 1, Reg{1}, "setRGB"}).op(op::CallMethod).op(op::Pop);
    call(a, "t2", "removeMovieClip", {});
    call(a, "this", "createEmptyMovieClip", {"pad", 20});
    call(a, "pad", "beginFill", {0x30A040, 80});
    call(a, "pad", "moveTo", {40, 240});
    for (auto [x, y] : {std::pair{360, 240}, {360, 300}, {40, 300}}) call(a, "pad", "lineTo", {x, y});
    call(a, "pad", "endFill", {});
    call(a, "this", "createTextField", {"label", 30, 40, 320, 320, 40});
    a.push({"label"}).op(op::GetVariable).push({"background", true}).op(op::SetMember);
    a.push({"label"}).op(op::GetVariable).push({"backgroundColor", 0xFFF0C0}).op(op::SetMember);
    a.push({"label"}).op(op::GetVariable).push({"border", true}).op(op::SetMember);
    a.push({"label"}).op(op::GetVariable).push({"borderColor", 0x804020}).op(op::SetMember);
    m.add(do_action(a.bytes()));
    m.show_frame();
    return {"script-attach", m.finish(false)};
}

}  // namespace

std::vector<NamedMovie> drawing_movies() { return {drawn_dial(), attached_clips()}; }

}  // namespace tavrin::swf::writer
