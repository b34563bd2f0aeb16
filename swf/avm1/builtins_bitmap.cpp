// flash.display.BitmapData for scripts, with flash.geom.Point and
// flash.geom.ColorTransform where the movie has none, and
// MovieClip.attachBitmap to show one. The pixel work is BitmapCanvas's.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "avm1/builtins_display.h"
#include "avm1/builtins_filters.h"
#include "avm1/vm.h"
#include "display/bitmap_canvas.h"
#include "display/perlin_noise.h"

namespace tavrin::swf::avm1 {
namespace {

Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value{Undefined{}}; }

// Coordinates and sizes: whole pixels, NaN as 0, held far from overflow.
int whole(Vm& vm, const Value& v) {
    const double n = to_number(v, vm.version());
    return std::isfinite(n) ? static_cast<int>(std::clamp(std::trunc(n), -1e9, 1e9)) : 0;
}

std::uint32_t color(Vm& vm, const Value& v) { return static_cast<std::uint32_t>(to_int32(to_number(v, vm.version()))); }

double member(Vm& vm, const Value& obj, const char* name, double fallback) {
    Value v = vm.get_member(obj, name);
    if (is_undefined(v)) return fallback;
    const double n = to_number(v, vm.version());
    return std::isfinite(n) ? n : fallback;
}

std::optional<PixelRect> rect_of(Vm& vm, const Value& v) {
    if (!as_object(v)) return std::nullopt;
    return PixelRect{whole(vm, vm.get_member(v, "x")), whole(vm, vm.get_member(v, "y")),
                     whole(vm, vm.get_member(v, "width")), whole(vm, vm.get_member(v, "height"))};
}

std::pair<int, int> point_of(Vm& vm, const Value& v) {
    if (!as_object(v)) return {0, 0};
    return {whole(vm, vm.get_member(v, "x")), whole(vm, vm.get_member(v, "y"))};
}

BitmapCanvas* canvas_of(const Value& v) {
    Object* o = as_object(v);
    return o && o->canvas && o->canvas->valid() ? o->canvas.get() : nullptr;
}

Object* class_proto(Vm& vm, const char* package_path, const char* name) {
    Object* ctor = as_object(vm.get_member(package(vm, package_path), name));
    return ctor ? as_object(vm.get_member(ctor, "prototype")) : nullptr;
}

// Size, transparency and bounds read as members; -1 once disposed or
// when the size was refused.
void describe(Vm& vm, Object* o) {
    const BitmapCanvas* c = o->canvas.get();
    const double w = c ? c->width() : -1, h = c ? c->height() : -1;
    vm.set_member(o, "width", w);
    vm.set_member(o, "height", h);
    vm.set_member(o, "transparent", c ? Value{c->transparent()} : Value{-1.0});
    Object* r = vm.make(Object::Kind::plain, class_proto(vm, "flash.geom", "Rectangle"));
    if (!r) return;
    const double values[] = {0, 0, w, h};
    const char* names[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) vm.set_member(r, names[i], values[i]);
    vm.set_member(o, "rectangle", r);
}

void adopt(Vm& vm, Object* o, std::unique_ptr<BitmapCanvas> c) {
    vm.charge(c->valid() ? std::size_t(c->width()) * std::size_t(c->height()) * 4 : 0);
    o->canvas = std::move(c);
    describe(vm, o);
}

Value bitmap_ctor(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = as_object(self);
    if (!o) return Undefined{};
    const bool transparent = args.size() < 3 || to_bool(args[2], vm.version());
    const std::uint32_t fill = args.size() < 4 ? 0xFFFFFFFFu : color(vm, args[3]);
    adopt(vm, o,
          std::make_unique<BitmapCanvas>(whole(vm, arg(args, 0)), whole(vm, arg(args, 1)), transparent, fill,
                                         vm.bitmap_pixels_left));
    return Undefined{};
}

// Work a call does, counted against the frame: a pixel costs four bytes.
// A clip drawn into a bitmap costs its path segments at this rate: the
// most a render draws (4 million segments) is a frame's script work.
constexpr std::size_t kBytesPerSegment = 16;

void charge_rect(Vm& vm, const BitmapCanvas& c) { vm.charge(std::size_t(c.width()) * std::size_t(c.height()) * 4); }

Value get_pixel(Vm& vm, const Value& self, std::span<const Value> args) {
    const BitmapCanvas* c = canvas_of(self);
    if (!c) return -1.0;
    return static_cast<double>(c->get32(whole(vm, arg(args, 0)), whole(vm, arg(args, 1))) & 0xFFFFFFu);
}

Value get_pixel32(Vm& vm, const Value& self, std::span<const Value> args) {
    const BitmapCanvas* c = canvas_of(self);
    if (!c) return -1.0;
    return static_cast<double>(static_cast<std::int32_t>(c->get32(whole(vm, arg(args, 0)), whole(vm, arg(args, 1)))));
}

template <bool WithAlpha>
Value set_pixel(Vm& vm, const Value& self, std::span<const Value> args) {
    if (BitmapCanvas* c = canvas_of(self); c && args.size() >= 3) {
        const int x = whole(vm, args[0]), y = whole(vm, args[1]);
        if (WithAlpha) c->set32(x, y, color(vm, args[2]));
        else c->set_rgb(x, y, color(vm, args[2]));
        vm.stage().mark_dirty();
    }
    return Undefined{};
}

Value fill_rect(Vm& vm, const Value& self, std::span<const Value> args) {
    BitmapCanvas* c = canvas_of(self);
    const auto r = rect_of(vm, arg(args, 0));
    if (!c || !r || args.size() < 2) return Undefined{};
    charge_rect(vm, *c);
    c->fill(*r, color(vm, args[1]));
    vm.stage().mark_dirty();
    return Undefined{};
}

// copyPixels(source, sourceRect, destPoint[, alphaBitmap, alphaPoint, mergeAlpha])
Value copy_pixels(Vm& vm, const Value& self, std::span<const Value> args) {
    BitmapCanvas* c = canvas_of(self);
    const BitmapCanvas* src = canvas_of(arg(args, 0));
    const auto r = rect_of(vm, arg(args, 1));
    if (!c || !src || !r) return Undefined{};
    const auto [dx, dy] = point_of(vm, arg(args, 2));
    const BitmapCanvas* alpha = canvas_of(arg(args, 3));
    const auto [ax, ay] = point_of(vm, arg(args, 4));
    charge_rect(vm, *c);
    c->copy(*src, *r, dx, dy, alpha, ax, ay, to_bool(arg(args, 5), vm.version()));
    vm.stage().mark_dirty();
    return Undefined{};
}

// A flash.geom.ColorTransform's fields (any object with them).
ColorTransform transform_of(Vm& vm, const Value& t) {
    ColorTransform cx;
    cx.r_mult = member(vm, t, "redMultiplier", 1);
    cx.g_mult = member(vm, t, "greenMultiplier", 1);
    cx.b_mult = member(vm, t, "blueMultiplier", 1);
    cx.a_mult = member(vm, t, "alphaMultiplier", 1);
    cx.r_add = member(vm, t, "redOffset", 0);
    cx.g_add = member(vm, t, "greenOffset", 0);
    cx.b_add = member(vm, t, "blueOffset", 0);
    cx.a_add = member(vm, t, "alphaOffset", 0);
    return cx;
}

Value color_transform(Vm& vm, const Value& self, std::span<const Value> args) {
    BitmapCanvas* c = canvas_of(self);
    const auto r = rect_of(vm, arg(args, 0));
    const Value t = arg(args, 1);
    if (!c || !r || !as_object(t)) return Undefined{};
    const ColorTransform cx = transform_of(vm, t);
    charge_rect(vm, *c);
    c->transform_colors(*r, cx);
    vm.stage().mark_dirty();
    return Undefined{};
}

// applyFilter(source, sourceRect, destPoint, filter): colour matrix and blur.
Value apply_filter(Vm& vm, const Value& self, std::span<const Value> args) {
    BitmapCanvas* c = canvas_of(self);
    const BitmapCanvas* src = canvas_of(arg(args, 0));
    const auto r = rect_of(vm, arg(args, 1));
    Object* list = vm.make(Object::Kind::array, vm.array_proto);
    if (!c || !src || !r || !list) return -1.0;
    list->members["0"] = arg(args, 3);
    list->members[vm.key("length")] = 1.0;
    const auto filters = filters_from(vm, list);
    if (filters.empty()) return -1.0;
    const auto [dx, dy] = point_of(vm, arg(args, 2));
    charge_rect(vm, *c);
    if (filters[0].kind == Filter::Kind::color_matrix) c->color_matrix(*src, *r, dx, dy, filters[0].matrix);
    else if (filters[0].kind == Filter::Kind::blur) c->blur(*src, *r, dx, dy, filters[0]);
    else return -1.0;
    vm.stage().mark_dirty();
    return 0.0;
}

// pixelDissolve(source, sourceRect, destPoint[, seed, numPixels, fillColor])
Value pixel_dissolve(Vm& vm, const Value& self, std::span<const Value> args) {
    BitmapCanvas* c = canvas_of(self);
    const BitmapCanvas* src = canvas_of(arg(args, 0));
    const auto r = rect_of(vm, arg(args, 1));
    if (!c || !src || !r) return 0.0;
    const auto [dx, dy] = point_of(vm, arg(args, 2));
    const double area = std::fabs(double(r->width) * double(r->height));
    const double count = args.size() > 4 ? to_number(args[4], vm.version()) : std::floor(area / 30);
    charge_rect(vm, *c);
    const auto seed = c->dissolve(*src, *r, dx, dy, whole(vm, arg(args, 3)),
                                  std::isfinite(count) ? static_cast<std::int64_t>(std::clamp(count, 0.0, area)) : 0,
                                  color(vm, arg(args, 5)));
    vm.stage().mark_dirty();
    return static_cast<double>(seed);
}

// draw(source[, matrix, colorTransform]): another BitmapData's pixels, or
// a clip's content (its own placement left out) as the stage would draw it.
Value draw(Vm& vm, const Value& self, std::span<const Value> args) {
    BitmapCanvas* c = canvas_of(self);
    const BitmapCanvas* src = canvas_of(arg(args, 0));
    const DisplayObject* clip = src ? nullptr : vm.clip_of(arg(args, 0));
    if (!c || (!src && !clip)) return Undefined{};
    Matrix m;
    if (const Value mv = arg(args, 1); as_object(mv))
        m = Matrix{member(vm, mv, "a", 1), member(vm, mv, "b", 0),  member(vm, mv, "c", 0),
                   member(vm, mv, "d", 1), member(vm, mv, "tx", 0), member(vm, mv, "ty", 0)};
    ColorTransform cx;
    if (const Value t = arg(args, 2); as_object(t)) cx = transform_of(vm, t);
    charge_rect(vm, *c);
    if (src) c->draw(*src, m, cx);
    else vm.charge(vm.stage().paint_object(*clip, m, cx, *c) * kBytesPerSegment);
    vm.stage().mark_dirty();
    return Undefined{};
}

// perlinNoise(baseX, baseY, numOctaves, randomSeed, stitch, fractalNoise[,
// channelOptions, grayScale, offsets]). Stitching is not done: the noise
// simply runs on past the edges.
Value perlin(Vm& vm, const Value& self, std::span<const Value> args) {
    BitmapCanvas* c = canvas_of(self);
    if (!c || !c->valid()) return Undefined{};
    auto num = [&](std::size_t i, double fallback) {
        const double v = to_number(arg(args, i), vm.version());
        return std::isfinite(v) ? v : fallback;
    };
    PerlinNoise p;
    p.base_x = num(0, 1);
    p.base_y = num(1, 1);
    p.octaves = static_cast<int>(std::clamp(num(2, 1), 0.0, double(kMaxNoiseOctaves)));
    p.seed = to_int32(num(3, 0));
    p.fractal = to_bool(arg(args, 5), vm.version());
    p.channels = args.size() > 6 ? static_cast<unsigned>(to_int32(num(6, 7))) & 15u : 7u;
    p.gray = to_bool(arg(args, 7), vm.version());
    if (const Value list = arg(args, 8); as_object(list)) {
        for (int o = 0; o < p.octaves; ++o) {
            const auto [x, y] = point_of(vm, vm.get_member(list, std::to_string(o)));
            p.offset_x.push_back(x);
            p.offset_y.push_back(y);
        }
    }
    vm.charge(std::size_t(c->width()) * std::size_t(c->height()) * std::size_t(std::max(1, p.octaves)) * 4);
    perlin_noise(*c, p);
    vm.stage().mark_dirty();
    return Undefined{};
}

Value dispose(Vm& vm, const Value& self, std::span<const Value>) {
    Object* o = as_object(self);
    if (o && o->canvas) {
        o->canvas->dispose();
        describe(vm, o);
        vm.stage().mark_dirty();
    }
    return Undefined{};
}

Value clone(Vm& vm, const Value& self, std::span<const Value>) {
    const BitmapCanvas* c = canvas_of(self);
    Object* o = c ? vm.make(Object::Kind::plain, class_proto(vm, "flash.display", "BitmapData")) : nullptr;
    if (!o) return Undefined{};
    charge_rect(vm, *c);
    adopt(vm, o, c->clone());
    return o;
}

// mc.attachBitmap(bitmap, depth): shows the bitmap's pixels, as they
// change, at that script depth.
Value attach_bitmap(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* clip = vm.clip_of(self);
    const BitmapCanvas* c = canvas_of(arg(args, 0));
    if (!clip || !c || args.size() < 2) return Undefined{};
    const double d = to_number(args[1], vm.version());
    const int depth = std::isfinite(d)
                          ? static_cast<int>(std::clamp(std::trunc(d), -16384.0, 2130690044.0 - Stage::kScriptDepth)) +
                                Stage::kScriptDepth
                          : Stage::kScriptDepth;
    vm.stage().attach_bitmap(*clip, depth, c->picture());
    return Undefined{};
}

template <std::size_t N>
Value fields_ctor(Vm& vm, Object* o, std::span<const Value> args, const char* const (&names)[N],
                  const double (&fallback)[N]) {
    if (!o) return Undefined{};
    for (std::size_t i = 0; i < N; ++i) {
        const double n = i < args.size() ? to_number(args[i], vm.version()) : fallback[i];
        vm.set_member(o, names[i], n);
    }
    return Undefined{};
}

Value point_ctor(Vm& vm, const Value& self, std::span<const Value> args) {
    static const char* const names[] = {"x", "y"};
    static const double fallback[] = {0, 0};
    return fields_ctor(vm, as_object(self), args, names, fallback);
}

Value color_transform_ctor(Vm& vm, const Value& self, std::span<const Value> args) {
    static const char* const names[] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                        "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};
    static const double fallback[] = {1, 1, 1, 1, 0, 0, 0, 0};
    return fields_ctor(vm, as_object(self), args, names, fallback);
}

// A class under a package: its constructor and prototype, unless the
// movie or another part of the player made one already.
Object* define_class(Vm& vm, const char* package_path, const char* name, NativeFn ctor_fn) {
    Object* pkg = package(vm, package_path);
    if (!pkg || as_object(vm.get_member(pkg, name))) return nullptr;
    Object* proto = vm.make(Object::Kind::plain);
    Object* ctor = vm.make_native(ctor_fn);
    if (!proto || !ctor) return nullptr;
    ctor->members[vm.key("prototype")] = proto;
    vm.set_member(pkg, name, ctor);
    return proto;
}

}  // namespace

void install_bitmap_builtins(Vm& vm) {
    vm.bitmap_pixels_left = std::make_shared<std::size_t>(vm.limits().max_bitmap_pixels);
    define_class(vm, "flash.geom", "Point", point_ctor);
    define_class(vm, "flash.geom", "ColorTransform", color_transform_ctor);
    if (Object* p = define_class(vm, "flash.display", "BitmapData", bitmap_ctor)) {
        auto method = [&vm, p](const char* name, NativeFn fn) { p->members[vm.key(name)] = vm.make_native(fn); };
        method("getPixel", get_pixel);
        method("getPixel32", get_pixel32);
        method("setPixel", set_pixel<false>);
        method("setPixel32", set_pixel<true>);
        method("fillRect", fill_rect);
        method("copyPixels", copy_pixels);
        method("colorTransform", color_transform);
        method("applyFilter", apply_filter);
        method("pixelDissolve", pixel_dissolve);
        method("draw", draw);
        method("perlinNoise", perlin);
        method("dispose", dispose);
        method("clone", clone);
    }
    if (vm.clip_proto) vm.clip_proto->members[vm.key("attachBitmap")] = vm.make_native(attach_bitmap);
}

}  // namespace tavrin::swf::avm1
