/*
 * Script-facing filter classes under flash.filters, and conversion between their objects and the
 * renderer's Filter values. One static table gives each class its name, renderer kind and
 * constructor fields with defaults. install_ctors makes one constructor per table entry, and each
 * copies its arguments, or the defaults, onto the new object. filters_from recognises an object's
 * class by walking its prototype chain against each class's current prototype, then to_filter
 * reads its members and holds each within a range. from_filter builds a fresh object the other
 * way. Both directions look classes up in the live flash.filters package, so nothing is recognised
 * until install_filter_classes has run.
 */
#include "avm1/builtins_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>

#include "avm1/builtins_display.h"
#include "avm1/vm.h"

namespace tavrin::swf::avm1 {
namespace {

// One constructor argument: the member it sets, and the value used when the argument is missing or
// undefined.
struct Field final {
    const char* name;
    Value fallback;
};

// A table entry; its position in classes() is the index that filter_ctor<I> reads and that
// install_ctors pairs with a constructor.
struct FilterClass final {
    const char* name;
    Filter::Kind kind;
    std::vector<Field> fields;  // in the constructor's argument order
};

// Gradient glows and bevels take the same arguments; only the default
// placement differs.
std::vector<Field> gradient_fields(const char* type) {
    // colors, alphas and ratios have no default; left undefined, they have no length, so stops_of
    // gives the filter no stops.
    return {{"distance", 4.0},       {"angle", 45.0},
            {"colors", Undefined{}}, {"alphas", Undefined{}},
            {"ratios", Undefined{}}, {"blurX", 4.0},
            {"blurY", 4.0},          {"strength", 1.0},
            {"quality", 1.0},        {"type", std::string(type)},
            {"knockout", false}};
}

// The most stops a gradient filter holds, and the largest convolution
// matrix side, as files can hold them.
constexpr std::size_t kMaxFilterStops = 16;
// A double because it is the upper bound passed to held.
constexpr double kMaxKernelSide = 15;

// Built once on first use. Each kind appears once, so from_filter's first match by kind is the
// only one. The count of entries must equal the index sequence in install_filter_classes, which is
// currently 8.
const std::vector<FilterClass>& classes() {
    static const std::vector<FilterClass> all = {
        {"BlurFilter", Filter::Kind::blur, {{"blurX", 4.0}, {"blurY", 4.0}, {"quality", 1.0}}},
        {"DropShadowFilter",
         Filter::Kind::drop_shadow,
         {{"distance", 4.0},
          {"angle", 45.0},
          {"color", 0.0},
          {"alpha", 1.0},
          {"blurX", 4.0},
          {"blurY", 4.0},
          {"strength", 1.0},
          {"quality", 1.0},
          {"inner", false},
          {"knockout", false},
          {"hideObject", false}}},
        {"GlowFilter",
         Filter::Kind::glow,
         {{"color", double(0xFF0000)},
          {"alpha", 1.0},
          {"blurX", 6.0},
          {"blurY", 6.0},
          {"strength", 2.0},
          {"quality", 1.0},
          {"inner", false},
          {"knockout", false}}},
        {"BevelFilter",
         Filter::Kind::bevel,
         {{"distance", 4.0},
          {"angle", 45.0},
          {"highlightColor", double(0xFFFFFF)},
          {"highlightAlpha", 1.0},
          {"shadowColor", 0.0},
          {"shadowAlpha", 1.0},
          {"blurX", 4.0},
          {"blurY", 4.0},
          {"strength", 1.0},
          {"quality", 1.0},
          {"type", std::string("inner")},
          {"knockout", false}}},
        {"ColorMatrixFilter", Filter::Kind::color_matrix, {{"matrix", Undefined{}}}},
        {"GradientGlowFilter", Filter::Kind::gradient_glow, gradient_fields("outer")},
        {"GradientBevelFilter", Filter::Kind::gradient_bevel, gradient_fields("inner")},
        {"ConvolutionFilter",
         Filter::Kind::convolution,
         {{"matrixX", 0.0},
          {"matrixY", 0.0},
          {"matrix", Undefined{}},
          {"divisor", 1.0},
          {"bias", 0.0},
          {"preserveAlpha", true},
          {"clamp", true},
          {"color", 0.0},
          {"alpha", 0.0}}},
    };
    return all;
}

// Looked up on every call, so a script that replaces a constructor or its prototype changes which
// objects are recognised. Null when either is not an object.
Object* class_proto(Vm& vm, const char* name) {
    Object* ctor = as_object(vm.get_member(package(vm, "flash.filters"), name));
    return ctor ? as_object(vm.get_member(ctor, "prototype")) : nullptr;
}

// For each class in table order, walks o's chain from o->proto, not o itself, so a class prototype
// is not taken for an instance of that class. The first class found wins; a null o matches
// nothing.
const FilterClass* class_of(Vm& vm, Object* o) {
    for (const FilterClass& c : classes()) {
        Object* proto = class_proto(vm, c.name);
        for (Object* p = o ? o->proto : nullptr; proto && p; p = p->proto)
            if (p == proto) return &c;
    }
    return nullptr;
}

// A 4x5 colour matrix in rows of five (four multipliers, then an offset) that leaves every channel
// unchanged. to_filter also uses it entry by entry as the fallback.
constexpr double kIdentity[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

// Items go under "0".."n-1" and length is n; undefined when the array cannot be made.
Value make_array(Vm& vm, std::span<const Value> items) {
    Object* a = vm.make(Object::Kind::array, vm.array_proto);
    if (!a) return Undefined{};
    for (std::size_t i = 0; i < items.size(); ++i) a->members[std::to_string(i)] = items[i];
    a->members[vm.key("length")] = static_cast<double>(items.size());
    return a;
}

Value number_array(Vm& vm, const std::vector<double>& numbers) {
    std::vector<Value> items(numbers.begin(), numbers.end());
    return make_array(vm, items);
}

Value identity_matrix(Vm& vm) {
    std::vector<Value> m(std::begin(kIdentity), std::end(kIdentity));
    return make_array(vm, m);
}

// Argument i fills field i; a missing or undefined argument takes that field's default.
template <std::size_t Index>
Value filter_ctor(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = as_object(self);
    if (!o) return Undefined{};
    const FilterClass& c = classes()[Index];
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        Value v = i < args.size() && !is_undefined(args[i]) ? args[i] : c.fields[i].fallback;
        // Only ColorMatrixFilter's matrix defaults to undefined, and it becomes a fresh identity
        // array here, so no two instances share one array.
        if (c.kind == Filter::Kind::color_matrix && is_undefined(v)) v = identity_matrix(vm);
        vm.set_member(o, c.fields[i].name, v);
    }
    return Undefined{};
}

template <std::size_t... I>
void install_ctors(Vm& vm, Object* pkg, std::index_sequence<I...>) {
    // Each class gets its own fresh plain prototype. A failed allocation stops the loop, leaving
    // that class and all later ones uninstalled.
    constexpr NativeFn fns[] = {filter_ctor<I>...};
    for (std::size_t i = 0; i < sizeof...(I); ++i) {
        Object* proto = vm.make(Object::Kind::plain);
        Object* ctor = vm.make_native(fns[i]);
        if (!proto || !ctor) return;
        ctor->members[vm.key("prototype")] = proto;
        vm.set_member(pkg, classes()[i].name, ctor);
    }
}

// NaN and both infinities give the fallback; anything else is clamped. For example, held(300, 0,
// 255, 0) is 255 and held(inf, 0, 255, 0) is 0.
double held(double v, double lo, double hi, double fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// The colour goes through int64 to uint32, so a negative value wraps: -1 becomes 0xFFFFFFFF and
// reads as white. Only the low 24 bits are kept. Alpha runs 0..1 and maps to 0..255 rounded, so
// 0.5 gives lround(127.5), which is 128.
Rgba color_of(double rgb, double alpha) {
    const auto c = static_cast<std::uint32_t>(static_cast<std::int64_t>(held(rgb, -4294967295.0, 4294967295.0, 0)));
    return {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c),
            static_cast<std::uint8_t>(std::lround(held(alpha, 0, 1, 0) * 255))};
}

double item(Vm& vm, const Value& list, std::size_t i) {
    return to_number(vm.get_member(list, std::to_string(i)), vm.version());
}

// 0 for a non-object or a non-finite or non-positive length. Capped at 1e6, and a fraction is cut
// by the cast, so 2.7 is 2.
std::size_t length_of(Vm& vm, const Value& list) {
    if (!as_object(list)) return 0;
    const double n = to_number(vm.get_member(list, "length"), vm.version());
    return std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e6)) : 0;
}

// Stops from the parallel arrays of colours, alphas and ratios, as many as
// all three hold.
std::vector<GradientStop> stops_of(Vm& vm, Object* o) {
    const Value colors = vm.get_member(o, "colors"), alphas = vm.get_member(o, "alphas");
    const Value ratios = vm.get_member(o, "ratios");
    // For example, 3 colours, 2 alphas and 5 ratios give 2 stops; longer arrays still stop at 16.
    const std::size_t n =
        std::min({length_of(vm, colors), length_of(vm, alphas), length_of(vm, ratios), kMaxFilterStops});
    std::vector<GradientStop> stops(n);
    for (std::size_t i = 0; i < n; ++i) {
        stops[i].color = color_of(item(vm, colors, i), item(vm, alphas, i));
        // Clamped, then cut by the cast: 255.9 is 255 and NaN is 0.
        stops[i].ratio = static_cast<std::uint8_t>(held(item(vm, ratios, i), 0, 255, 0));
    }
    return stops;
}

// Each side is held to 0..15 and cut to an int. The kernel takes matrixX*matrixY entries, read in
// order from matrix, and any entry that is not a finite number becomes 0. A non-finite divisor
// becomes 1.
Filter to_convolution(Vm& vm, Object* o) {
    auto num = [&](const char* n) { return to_number(vm.get_member(o, n), vm.version()); };
    auto flag = [&](const char* n) { return to_bool(vm.get_member(o, n), vm.version()); };
    Filter f;
    f.kind = Filter::Kind::convolution;
    f.kernel_x = static_cast<int>(held(num("matrixX"), 0, kMaxKernelSide, 0));
    f.kernel_y = static_cast<int>(held(num("matrixY"), 0, kMaxKernelSide, 0));
    const Value m = vm.get_member(o, "matrix");
    for (int i = 0; i < f.kernel_x * f.kernel_y; ++i)
        f.kernel.push_back(static_cast<float>(held(item(vm, m, static_cast<std::size_t>(i)), -1e6, 1e6, 0)));
    f.divisor = static_cast<float>(held(num("divisor"), -1e6, 1e6, 1));
    f.bias = static_cast<float>(held(num("bias"), -1e6, 1e6, 0));
    f.preserve_alpha = flag("preserveAlpha");
    f.clamp = flag("clamp");
    f.color = color_of(num("color"), num("alpha"));
    return f;
}

// The kinds a script places by `type` ("inner", "outer" or "full").
bool has_placement_type(Filter::Kind k) {
    return k == Filter::Kind::bevel || k == Filter::Kind::gradient_bevel || k == Filter::Kind::gradient_glow;
}

// Reads in stages with early returns. Convolution is read on its own, and a colour matrix takes
// only its 20 entries. Blur stops after blur and quality, glow skips angle and distance, and the
// three placement kinds read type instead of color, alpha and inner. quality becomes the pass
// count, held to 0..15.
Filter to_filter(Vm& vm, Object* o, const FilterClass& c) {
    auto num = [&](const char* n) { return to_number(vm.get_member(o, n), vm.version()); };
    auto flag = [&](const char* n) { return to_bool(vm.get_member(o, n), vm.version()); };
    if (c.kind == Filter::Kind::convolution) return to_convolution(vm, o);
    Filter f;
    f.kind = c.kind;
    if (c.kind == Filter::Kind::color_matrix) {
        const Value m = vm.get_member(o, "matrix");
        for (std::size_t i = 0; i < 20; ++i)
            f.matrix[i] = static_cast<float>(
                held(to_number(vm.get_member(m, std::to_string(i)), vm.version()), -1e6, 1e6, kIdentity[i]));
        return f;
    }
    f.blur_x = held(num("blurX"), 0, 255, 0);
    f.blur_y = held(num("blurY"), 0, 255, 0);
    f.passes = static_cast<int>(held(num("quality"), 0, 15, 0));
    if (c.kind == Filter::Kind::blur) return f;
    f.strength = held(num("strength"), 0, 255, 0);
    f.knockout = flag("knockout");
    if (c.kind != Filter::Kind::glow) {
        // Degrees to radians: 45 gives about 0.785.
        f.angle = held(num("angle"), -1e6, 1e6, 0) * std::numbers::pi / 180;
        f.distance = held(num("distance"), -1e4, 1e4, 0);
    }
    if (has_placement_type(c.kind)) {
        if (c.kind == Filter::Kind::bevel) {
            f.highlight = color_of(num("highlightColor"), num("highlightAlpha"));
            f.color = color_of(num("shadowColor"), num("shadowAlpha"));
        } else {
            f.gradient = stops_of(vm, o);
        }
        // "full" draws on top and is not inner; "outer" is neither. Every other text, including
        // "inner", an empty string or "Inner", counts as inner.
        const std::string type = to_string(vm.get_member(o, "type"), vm.version());
        f.on_top = type == "full";
        f.inner = type != "full" && type != "outer";
        return f;
    }
    f.color = color_of(num("color"), num("alpha"));
    f.inner = flag("inner");
    // Glow objects may carry hideObject too, but only a drop shadow reads it.
    f.hide_object = c.kind == Filter::Kind::drop_shadow && flag("hideObject");
    return f;
}

// Makes an object on the current prototype of the first class with the same kind. It writes back
// in the units the constructor takes: degrees, alphas in 0..1 and colours as 0xRRGGBB. Values come
// back as they were held, so a blurX of 300 set by a script reads back as 255. A kind no class has
// gives undefined.
Value from_filter(Vm& vm, const Filter& f) {
    for (std::size_t i = 0; i < classes().size(); ++i) {
        const FilterClass& c = classes()[i];
        if (c.kind != f.kind) continue;
        Object* o = vm.make(Object::Kind::plain, class_proto(vm, c.name));
        if (!o) return Undefined{};
        // Packs red, green and blue into one number; alpha is written separately.
        auto rgb = [](Rgba k) { return double(k.r << 16 | k.g << 8 | k.b); };
        auto put = [&](const char* n, Value v) { vm.set_member(o, n, std::move(v)); };
        if (f.kind == Filter::Kind::color_matrix) {
            std::vector<Value> m(f.matrix.begin(), f.matrix.end());
            put("matrix", make_array(vm, m));
            return o;
        }
        if (f.kind == Filter::Kind::convolution) {
            put("matrixX", double(f.kernel_x));
            put("matrixY", double(f.kernel_y));
            put("matrix", number_array(vm, std::vector<double>(f.kernel.begin(), f.kernel.end())));
            put("divisor", double(f.divisor));
            put("bias", double(f.bias));
            put("preserveAlpha", f.preserve_alpha);
            put("clamp", f.clamp);
            put("color", rgb(f.color));
            put("alpha", f.color.a / 255.0);
            return o;
        }
        put("blurX", f.blur_x);
        put("blurY", f.blur_y);
        put("quality", double(f.passes));
        if (f.kind == Filter::Kind::blur) return o;
        put("strength", f.strength);
        put("knockout", f.knockout);
        if (f.kind != Filter::Kind::glow) {
            put("angle", f.angle * 180 / std::numbers::pi);
            put("distance", f.distance);
        }
        if (has_placement_type(f.kind)) {
            if (f.kind == Filter::Kind::bevel) {
                put("highlightColor", rgb(f.highlight));
                put("highlightAlpha", f.highlight.a / 255.0);
                put("shadowColor", rgb(f.color));
                put("shadowAlpha", f.color.a / 255.0);
            } else {
                std::vector<double> colors, alphas, ratios;
                for (const GradientStop& s : f.gradient) {
                    colors.push_back(rgb(s.color));
                    alphas.push_back(s.color.a / 255.0);
                    ratios.push_back(double(s.ratio));
                }
                put("colors", number_array(vm, colors));
                put("alphas", number_array(vm, alphas));
                put("ratios", number_array(vm, ratios));
            }
            // The reverse of the reading above, so a type read as inner always comes back as
            // "inner".
            put("type", std::string(f.on_top ? "full" : f.inner ? "inner" : "outer"));
            return o;
        }
        put("color", rgb(f.color));
        put("alpha", f.color.a / 255.0);
        put("inner", f.inner);
        if (f.kind == Filter::Kind::drop_shadow) put("hideObject", f.hide_object);
        return o;
    }
    return Undefined{};
}

}  // namespace

void install_filter_classes(Vm& vm) {
    if (Object* pkg = package(vm, "flash.filters")) install_ctors(vm, pkg, std::make_index_sequence<8>{});
}

// Each filter becomes a new object, so the array shares nothing with the clip.
Value filters_value(Vm& vm, const std::vector<Filter>& filters) {
    std::vector<Value> items;
    for (const Filter& f : filters) items.push_back(from_filter(vm, f));
    return make_array(vm, items);
}

// Looks at min(length, 1024) items and stops once kMaxScriptFilters are kept. Items that are not
// filter objects are skipped: they count towards the 1024 but not towards the kept filters. For
// example, 2000 plain objects give no filters after 1024 are checked.
std::vector<Filter> filters_from(Vm& vm, const Value& list) {
    std::vector<Filter> out;
    if (!as_object(list)) return out;
    const double n = to_number(vm.get_member(list, "length"), vm.version());
    const std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e6)) : 0;
    // A long array is looked at no further than this many items.
    constexpr std::size_t kMaxItems = 1024;
    for (std::size_t i = 0; i < std::min(count, kMaxItems) && out.size() < kMaxScriptFilters; ++i) {
        Object* o = as_object(vm.get_member(list, std::to_string(i)));
        if (const FilterClass* c = class_of(vm, o)) out.push_back(to_filter(vm, o, *c));
    }
    return out;
}

}  // namespace tavrin::swf::avm1
