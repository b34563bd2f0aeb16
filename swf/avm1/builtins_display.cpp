#include "avm1/builtins_display.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>
#include <numbers>

#include "avm1/builtins_filters.h"
#include "avm1/vm.h"

namespace tavrin::swf::avm1 {
namespace {

constexpr std::array<const char*, 15> kBlendNames = {"normal",  "normal", "layer",      "multiply", "screen",
                                                     "lighten", "darken", "difference", "add",      "subtract",
                                                     "invert",  "alpha",  "erase",      "overlay",  "hardlight"};

BlendMode blend_from_value(Vm& vm, const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        for (std::size_t i = 1; i < kBlendNames.size(); ++i)
            if (*s == kBlendNames[i]) return blend_mode_from_number(static_cast<int>(i));
        return BlendMode::normal;
    }
    const double n = to_number(v, vm.version());
    return blend_mode_from_number(std::isfinite(n) && std::fabs(n) < 1e6 ? static_cast<int>(n) : 0);
}

double number_member(Vm& vm, const Value& obj, const char* name) {
    return to_number(vm.get_member(obj, name), vm.version());
}

// scrollRect takes any object with x, y, width and height; a size that is
// not a positive finite number takes the rectangle off.
std::optional<ScrollRect> scroll_rect_from(Vm& vm, const Value& v) {
    if (!as_object(v)) return std::nullopt;
    ScrollRect r{number_member(vm, v, "x"), number_member(vm, v, "y"), number_member(vm, v, "width"),
                 number_member(vm, v, "height")};
    for (double c : {r.x, r.y, r.width, r.height})
        if (!std::isfinite(c) || std::fabs(c) > 1e7) return std::nullopt;
    if (!(r.width > 0 && r.height > 0)) return std::nullopt;
    return r;
}

Value rectangle_value(Vm& vm, const ScrollRect& r) {
    Object* ctor = as_object(vm.get_member(vm.get_member(vm.get_member(vm.global(), "flash"), "geom"), "Rectangle"));
    Object* proto = ctor ? as_object(vm.get_member(ctor, "prototype")) : nullptr;
    Object* o = vm.make(Object::Kind::plain, proto);
    if (!o) return Undefined{};
    vm.set_member(o, "x", r.x);
    vm.set_member(o, "y", r.y);
    vm.set_member(o, "width", r.width);
    vm.set_member(o, "height", r.height);
    return o;
}

Value rectangle_ctor(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = as_object(self);
    if (!o) return Undefined{};
    const char* names[] = {"x", "y", "width", "height"};
    for (std::size_t i = 0; i < 4; ++i)
        vm.set_member(o, names[i], i < args.size() ? to_number(args[i], vm.version()) : 0.0);
    return Undefined{};
}

// A mask named by a target path ("_root.a", "_level0:a", "a" beside the
// clip).
DisplayObject* clip_at_path(Vm& vm, DisplayObject& from, const std::string& path) {
    DisplayObject* at = from.parent ? from.parent : &from;
    std::size_t start = 0;
    while (at && start <= path.size()) {
        std::size_t end = path.find_first_of(".:/", start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "_root" || part == "_level0" || (part.empty() && start == 0)) {
            at = &vm.stage().root();
        } else if (part == "_parent") {
            at = at->parent;
        } else if (!part.empty()) {
            auto child = at->child_named(part, vm.version() >= 7);
            // A name may also be a variable of the clip holding a clip.
            at = child ? child.get() : vm.clip_of(vm.get_member(vm.clip_value(*at), part));
        }
        start = end + 1;
    }
    return at;
}

// mc.setMask(other) shows mc only where `other` covers it, and stops
// drawing `other` itself; setMask(null) takes the mask off. A call with
// nothing, or with what names no clip, leaves the mask as it is.
Value set_mask(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* d = vm.clip_of(self);
    if (!d || args.empty()) return false;
    const bool off = is_undefined(args[0]) || std::holds_alternative<Null>(args[0]);
    DisplayObject* m = nullptr;
    if (!off) m = as_object(args[0]) ? vm.clip_of(args[0]) : clip_at_path(vm, *d, to_string(args[0], vm.version()));
    if (!m && !off) return false;
    if (auto old = d->script_mask.lock()) old->masking.reset();
    d->script_mask.reset();
    if (m && m != d) {
        if (auto prev = m->masking.lock()) prev->script_mask.reset();
        d->script_mask = m->self;
        m->masking = d->self;
    }
    vm.stage().mark_dirty();
    return true;
}

// Whether `name` is `wanted`, by the file's rules for names (case counts
// from SWF 7 on), without building strings: clips' members are looked up
// through here all the time.
bool is(Vm& vm, const std::string& name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    if (vm.version() >= 7) return name == wanted;
    return std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

Object* package(Vm& vm, const std::string& path) {
    Object* at = vm.global();
    std::size_t from = 0;
    while (at && from <= path.size()) {
        const std::size_t dot = std::min(path.find('.', from), path.size());
        const std::string part = path.substr(from, dot - from);
        Object* next = as_object(vm.get_member(at, part));
        if (!next) {
            next = vm.make(Object::Kind::plain);
            if (next) vm.set_member(at, part, next);
        }
        at = next;
        from = dot + 1;
    }
    return at;
}

void install_display_builtins(Vm& vm) {
    if (Object* geom = package(vm, "flash.geom")) {
        Object* proto = vm.make(Object::Kind::plain);
        Object* ctor = vm.make_native(rectangle_ctor);
        if (proto && ctor && !as_object(vm.get_member(geom, "Rectangle"))) {
            ctor->members[vm.key("prototype")] = proto;
            vm.set_member(geom, "Rectangle", ctor);
        }
    }
    install_filter_classes(vm);
    if (vm.clip_proto) vm.clip_proto->members[vm.key("setMask")] = vm.make_native(set_mask);
}

namespace {
// Every member here starts with one of these letters: other names, the
// most looked up, are turned away without building keys.
bool maybe_display_member(const std::string& name) {
    if (name.empty()) return false;
    const char c = static_cast<char>(name[0] | 0x20);
    return c == 'b' || c == 'f' || c == 's' || c == 'c' || c == 'o';
}
}  // namespace

bool get_display_member(Vm& vm, DisplayObject& d, const std::string& name, Value& out) {
    if (!maybe_display_member(name)) return false;
    if (is(vm, name, "blendMode")) {
        out = std::string(kBlendNames[static_cast<std::size_t>(d.blend)]);
    } else if (is(vm, name, "filters")) {
        out = filters_value(vm, d.filters);
    } else if (is(vm, name, "scrollRect")) {
        out = d.scroll_rect ? rectangle_value(vm, *d.scroll_rect) : Value{Undefined{}};
    } else if (is(vm, name, "cacheAsBitmap")) {
        out = d.cache_as_bitmap;
    } else if (is(vm, name, "opaqueBackground")) {
        const auto& c = d.opaque_background;
        out = c ? Value{double(c->r << 16 | c->g << 8 | c->b)} : Value{Undefined{}};
    } else {
        return false;
    }
    return true;
}

bool set_display_member(Vm& vm, DisplayObject& d, const std::string& name, const Value& v) {
    if (!maybe_display_member(name)) return false;
    if (is(vm, name, "blendMode")) {
        d.blend = blend_from_value(vm, v);
    } else if (is(vm, name, "filters")) {
        d.filters = filters_from(vm, v);
    } else if (is(vm, name, "scrollRect")) {
        d.scroll_rect = scroll_rect_from(vm, v);
    } else if (is(vm, name, "cacheAsBitmap")) {
        // Drawn the same either way: the picture a cache would keep is the one drawn.
        d.cache_as_bitmap = to_bool(v, vm.version());
    } else if (is(vm, name, "opaqueBackground")) {
        const double n = to_number(v, vm.version());
        if (is_undefined(v) || std::holds_alternative<Null>(v) || !std::isfinite(n)) {
            d.opaque_background.reset();
        } else {
            const auto c = static_cast<std::uint32_t>(static_cast<std::int64_t>(n));
            d.opaque_background = Rgba{std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 255};
        }
    } else {
        return false;
    }
    vm.stage().mark_dirty();
    return true;
}

}  // namespace tavrin::swf::avm1
