// The Color object: new Color(clip) reads and sets the colour transform of
// a clip (setRGB, getRGB, setTransform, getTransform). A colour set this
// way wins over the timeline's, as _alpha does.
#include <algorithm>
#include <cmath>

#include "avm1/vm.h"

namespace tavrin::swf::avm1 {
namespace {

// The target is read from the "target" member on every call. Without a clip there, every method
// returns undefined and changes nothing.
DisplayObject* target(Vm& vm, const Value& self) { return vm.clip_of(vm.get_member(self, "target")); }

void set_color(Vm& vm, DisplayObject& d, const ColorTransform& c) {
    // The stage is marked dirty only on a real change. script_color is set regardless, so the
    // timeline no longer overrides the colour.
    if (!(d.color == c)) vm.stage().mark_dirty();
    d.color = c;
    d.script_color = true;
}

Value color_ctor(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = as_object(self);
    if (!o || args.empty()) return Undefined{};
    // The target is stored only when the argument is a clip.
    if (vm.clip_of(args[0])) vm.set_member(o, "target", args[0]);
    return Undefined{};
}

Value set_rgb(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* d = target(vm, self);
    if (!d || args.empty()) return Undefined{};
    // The number wraps to 32 bits. For example, 0xFF8000 gives offsets 255, 128 and 0. Zero
    // multipliers make the colour replace the red, green and blue while alpha is untouched.
    auto rgb = static_cast<std::uint32_t>(to_int32(to_number(args[0], vm.version())));
    ColorTransform c = d->color;
    c.r_mult = c.g_mult = c.b_mult = 0;
    c.r_add = (rgb >> 16) & 0xFF;
    c.g_add = (rgb >> 8) & 0xFF;
    c.b_add = rgb & 0xFF;
    set_color(vm, *d, c);
    return Undefined{};
}

Value get_rgb(Vm& vm, const Value& self, std::span<const Value>) {
    DisplayObject* d = target(vm, self);
    if (!d) return Undefined{};
    // Each offset is truncated to int32 and masked to a byte, so an offset of -1 reads as 255.
    auto part = [](double add) { return static_cast<std::uint32_t>(to_int32(add)) & 0xFF; };
    return static_cast<double>(part(d->color.r_add) << 16 | part(d->color.g_add) << 8 | part(d->color.b_add));
}

struct Field final {
    const char* name;
    double ColorTransform::*member;
    // Multipliers are stored as fractions but scripted as percents, so "ra" 50 is r_mult 0.5.
    double scale;  // percent for multipliers, 1 for offsets
};

constexpr Field kFields[] = {
    {"ra", &ColorTransform::r_mult, 100}, {"rb", &ColorTransform::r_add, 1},    {"ga", &ColorTransform::g_mult, 100},
    {"gb", &ColorTransform::g_add, 1},    {"ba", &ColorTransform::b_mult, 100}, {"bb", &ColorTransform::b_add, 1},
    {"aa", &ColorTransform::a_mult, 100}, {"ab", &ColorTransform::a_add, 1},
};

// Only the fields the object has change; others keep their value.
Value set_transform(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* d = target(vm, self);
    if (!d || args.empty() || !as_object(args[0])) return Undefined{};
    ColorTransform c = d->color;
    for (const Field& f : kFields) {
        Value v = vm.get_member(args[0], f.name);
        if (is_undefined(v)) continue;
        double n = to_number(v, vm.version());
        // A non-finite value leaves the field unchanged. Finite values are clamped before scaling,
        // so "aa" 2e6 becomes 1e6 / 100 = 10000.
        if (std::isfinite(n)) c.*f.member = std::clamp(n, -1e6, 1e6) / f.scale;
    }
    set_color(vm, *d, c);
    return Undefined{};
}

Value get_transform(Vm& vm, const Value& self, std::span<const Value>) {
    DisplayObject* d = target(vm, self);
    if (!d) return Undefined{};
    Object* o = vm.make(Object::Kind::plain);
    if (!o) return Undefined{};
    // A fresh object is built on each call, with multipliers scaled back to percents.
    for (const Field& f : kFields) vm.set_member(o, f.name, d->color.*f.member * f.scale);
    return o;
}

}  // namespace

void install_color_builtins(Vm& vm) {
    Object* proto = vm.make(Object::Kind::plain);
    auto method = [&vm, proto](const char* name, NativeFn fn) { proto->members[vm.key(name)] = vm.make_native(fn); };
    method("setRGB", set_rgb);
    method("getRGB", get_rgb);
    method("setTransform", set_transform);
    method("getTransform", get_transform);
    Object* ctor = vm.make_native(color_ctor);
    // new Color objects inherit these methods through this prototype.
    ctor->members[vm.key("prototype")] = proto;
    vm.global()->members[vm.key("Color")] = ctor;
}

}  // namespace tavrin::swf::avm1
