// The drawing API of MovieClip: lineStyle, lineGradientStyle, beginFill,
// beginGradientFill, endFill, moveTo, lineTo, curveTo and clear. Arguments
// that make no sense are read as other players read them (NaN is 0,
// numbers are clamped) or make the call do nothing.
#include <algorithm>
#include <cmath>
#include <optional>

#include "avm1/vm.h"
#include "display/drawing.h"

namespace tavrin::swf::avm1 {
namespace {

// Gradients of more stops than this keep the first ones.
constexpr std::size_t kMaxStops = 256;
// The gradient square of a fill is 32768 twips wide: 1638.4 pixels.
constexpr double kGradientSquarePx = 1638.4;

double num(Vm& vm, std::span<const Value> args, std::size_t i, double fallback) {
    if (i >= args.size() || is_undefined(args[i])) return fallback;
    double d = to_number(args[i], vm.version());
    return std::isnan(d) ? 0 : d;
}

std::string str(Vm& vm, std::span<const Value> args, std::size_t i) {
    return i < args.size() ? to_string(args[i], vm.version()) : std::string();
}

Rgba rgb_alpha(double rgb, double alpha_percent) {
    auto c = static_cast<std::uint32_t>(to_int32(rgb));
    auto a = static_cast<std::uint8_t>(std::lround(std::clamp(alpha_percent, 0.0, 100.0) * 2.55));
    return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), a};
}

Drawing* drawing(Vm& vm, const Value& self) {
    DisplayObject* d = vm.clip_of(self);
    if (!d || !d->is_clip()) return nullptr;
    vm.stage().mark_dirty();
    return &vm.stage().drawing_of(*d);
}

// The elements of an array-like object, up to `max`.
std::vector<Value> elements(Vm& vm, const Value& v, std::size_t max) {
    std::vector<Value> out;
    if (!as_object(v)) return out;
    double n = to_number(vm.get_member(v, "length"), vm.version());
    if (!(n > 0)) return out;
    auto count = static_cast<std::size_t>(std::min(n, static_cast<double>(max)));
    for (std::size_t i = 0; i < count; ++i) out.push_back(vm.get_member(v, std::to_string(i)));
    return out;
}

double member(Vm& vm, const Value& obj, const char* name) {
    double d = to_number(vm.get_member(obj, name), vm.version());
    return std::isfinite(d) ? d : 0;
}

// {matrixType: "box", x, y, w, h, r}, {a, b, c, d, tx, ty} or the 3x3
// form {a, b, d, e, g, h}: the gradient square in pixels, as twips.
Matrix gradient_matrix(Vm& vm, const Value& m) {
    Matrix out;
    if (!as_object(m)) return out;
    if (to_string(vm.get_member(m, "matrixType"), vm.version()) == "box") {
        double w = member(vm, m, "w"), h = member(vm, m, "h"), r = member(vm, m, "r");
        out.a = std::cos(r) * w / kGradientSquarePx;
        out.b = std::sin(r) * w / kGradientSquarePx;
        out.c = -std::sin(r) * h / kGradientSquarePx;
        out.d = std::cos(r) * h / kGradientSquarePx;
        out.tx = (member(vm, m, "x") + w / 2) * 20;
        out.ty = (member(vm, m, "y") + h / 2) * 20;
    } else if (!is_undefined(vm.get_member(m, "tx"))) {
        out = {member(vm, m, "a"), member(vm, m, "b"),       member(vm, m, "c"),
               member(vm, m, "d"), member(vm, m, "tx") * 20, member(vm, m, "ty") * 20};
    } else {
        out = {member(vm, m, "a"), member(vm, m, "b"),      member(vm, m, "d"),
               member(vm, m, "e"), member(vm, m, "g") * 20, member(vm, m, "h") * 20};
    }
    for (double* v : {&out.a, &out.b, &out.c, &out.d, &out.tx, &out.ty}) *v = std::clamp(*v, -1e9, 1e9);
    return out;
}

// (type, colors, alphas, ratios, matrix, spread, interpolation, focal);
// none when the type is unknown, the arrays differ in length or a ratio
// is outside 0..255 as an integer.
std::optional<FillStyle> gradient(Vm& vm, std::span<const Value> args) {
    std::string type = str(vm, args, 0);
    // Other players ignore the call with more arguments than these too.
    if ((type != "linear" && type != "radial") || args.size() < 5 || args.size() > 8) return std::nullopt;
    auto colors = elements(vm, args[1], kMaxStops);
    auto alphas = elements(vm, args[2], kMaxStops);
    auto ratios = elements(vm, args[3], kMaxStops);
    if (colors.empty() || colors.size() != alphas.size() || colors.size() != ratios.size()) return std::nullopt;
    FillStyle f;
    f.kind = type == "linear" ? FillKind::linear : FillKind::radial;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Read as an integer (NaN is 0, 255.9 is 255), then checked.
        double ratio = std::trunc(to_number(ratios[i], vm.version()));
        if (std::isnan(ratio)) ratio = 0;
        if (ratio < 0 || ratio > 255) return std::nullopt;
        GradientStop s;
        s.ratio = static_cast<std::uint8_t>(ratio);
        double alpha = to_number(alphas[i], vm.version());
        s.color = rgb_alpha(to_number(colors[i], vm.version()), std::isnan(alpha) ? 0 : alpha);
        f.stops.push_back(s);
    }
    f.matrix = gradient_matrix(vm, args[4]);
    std::string spread = str(vm, args, 5);
    f.spread = spread == "reflect" ? Spread::reflect : spread == "repeat" ? Spread::repeat : Spread::pad;
    f.linear_rgb = str(vm, args, 6) == "linearRGB";
    // Kept in 256ths, cut towards zero, as a shape's focal point is stored.
    f.focal = std::trunc(std::clamp(num(vm, args, 7, 0), -1.0, 1.0) * 256) / 256;
    if (f.kind == FillKind::radial && f.focal != 0) f.kind = FillKind::focal;
    return f;
}

// (thickness, rgb, alpha, pixelHinting, noScale, capsStyle, jointStyle,
// miterLimit); no thickness: no line.
Value line_style(Vm& vm, const Value& self, std::span<const Value> args) {
    Drawing* d = drawing(vm, self);
    if (!d) return Undefined{};
    if (args.empty() || is_undefined(args[0])) {
        d->line_style(std::nullopt);
        return Undefined{};
    }
    LineStyle l;
    l.width = static_cast<std::uint16_t>(std::lround(std::clamp(num(vm, args, 0, 0), 0.0, 255.0) * 20));
    l.color = rgb_alpha(num(vm, args, 1, 0), num(vm, args, 2, 100));
    std::string caps = str(vm, args, 5), joints = str(vm, args, 6);
    l.cap = caps == "none" ? Cap::none : caps == "square" ? Cap::square : Cap::round;
    l.join = joints == "bevel" ? 1 : joints == "miter" ? 2 : 0;
    l.miter_limit = std::clamp(num(vm, args, 7, 3), 1.0, 255.0);
    d->line_style(l);
    return Undefined{};
}

Value line_gradient_style(Vm& vm, const Value& self, std::span<const Value> args) {
    Drawing* d = drawing(vm, self);
    if (!d) return Undefined{};
    if (auto f = gradient(vm, args)) d->line_fill(std::move(*f));
    return Undefined{};
}

Value begin_fill(Vm& vm, const Value& self, std::span<const Value> args) {
    Drawing* d = drawing(vm, self);
    if (!d) return Undefined{};
    if (args.empty() || is_undefined(args[0])) {
        d->end_fill();
        return Undefined{};
    }
    FillStyle f;
    f.color = rgb_alpha(num(vm, args, 0, 0), num(vm, args, 1, 100));
    d->begin_fill(f);
    return Undefined{};
}

// No type ends the fill; a call that cannot make a gradient leaves the
// fill as it was.
Value begin_gradient_fill(Vm& vm, const Value& self, std::span<const Value> args) {
    Drawing* d = drawing(vm, self);
    if (!d) return Undefined{};
    if (args.empty() || is_undefined(args[0])) d->end_fill();
    else if (auto f = gradient(vm, args)) d->begin_fill(std::move(f));
    return Undefined{};
}

Value end_fill(Vm& vm, const Value& self, std::span<const Value>) {
    if (Drawing* d = drawing(vm, self)) d->end_fill();
    return Undefined{};
}

// A point needs both of its coordinates; a call without them does nothing.
template <int Op>
Value pen_to(Vm& vm, const Value& self, std::span<const Value> args) {
    const std::size_t needed = Op == 2 ? 4 : 2;
    if (args.size() < needed) return Undefined{};
    Drawing* d = drawing(vm, self);
    if (!d) return Undefined{};
    std::int32_t v[4];
    for (std::size_t i = 0; i < needed; ++i) v[i] = drawing_twips(to_number(args[i], vm.version()));
    if (Op == 0) d->move_to(v[0], v[1]);
    if (Op == 1) d->line_to(v[0], v[1]);
    if (Op == 2) d->curve_to(v[0], v[1], v[2], v[3]);
    return Undefined{};
}

Value clear(Vm& vm, const Value& self, std::span<const Value>) {
    if (Drawing* d = drawing(vm, self)) d->clear();
    return Undefined{};
}

// flash.geom.Matrix: the six members gradient fills read, and
// createGradientBox(width, height, rotation, x, y).
void set_matrix(Vm& vm, Object* o, const Matrix& m) {
    const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
    const double values[] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    for (int i = 0; i < 6; ++i) vm.set_member(o, names[i], values[i]);
}

Value matrix_ctor(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = as_object(self);
    if (!o) return Undefined{};
    set_matrix(vm, o,
               {num(vm, args, 0, 1), num(vm, args, 1, 0), num(vm, args, 2, 0), num(vm, args, 3, 1), num(vm, args, 4, 0),
                num(vm, args, 5, 0)});
    return Undefined{};
}

Value create_gradient_box(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = as_object(self);
    if (!o) return Undefined{};
    double w = num(vm, args, 0, 0), h = num(vm, args, 1, 0), r = num(vm, args, 2, 0);
    const double sw = w / kGradientSquarePx, sh = h / kGradientSquarePx;
    set_matrix(vm, o,
               {std::cos(r) * sw, std::sin(r) * sw, -std::sin(r) * sh, std::cos(r) * sh, num(vm, args, 3, 0) + w / 2,
                num(vm, args, 4, 0) + h / 2});
    return Undefined{};
}

// The package object `name` under `parent`, made when missing.
Object* package(Vm& vm, Object* parent, const char* name) {
    if (Object* o = as_object(vm.get_member(parent, name))) return o;
    Object* o = vm.make(Object::Kind::plain);
    parent->members[vm.key(name)] = o;
    return o;
}

}  // namespace

void install_drawing_builtins(Vm& vm) {
    Object* geom = package(vm, package(vm, vm.global(), "flash"), "geom");
    Object* matrix_proto = vm.make(Object::Kind::plain);
    matrix_proto->members[vm.key("createGradientBox")] = vm.make_native(create_gradient_box);
    Object* matrix = vm.make_native(matrix_ctor);
    matrix->members[vm.key("prototype")] = matrix_proto;
    geom->members[vm.key("Matrix")] = matrix;

    auto method = [&vm](const char* name, NativeFn fn) { vm.clip_proto->members[vm.key(name)] = vm.make_native(fn); };
    method("lineStyle", line_style);
    method("lineGradientStyle", line_gradient_style);
    method("beginFill", begin_fill);
    method("beginGradientFill", begin_gradient_fill);
    method("endFill", end_fill);
    method("moveTo", pen_to<0>);
    method("lineTo", pen_to<1>);
    method("curveTo", pen_to<2>);
    method("clear", clear);
}

}  // namespace tavrin::swf::avm1
