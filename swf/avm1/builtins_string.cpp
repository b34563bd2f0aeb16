// The String methods, the interval functions and the global conversions
// (parseInt, parseFloat,
// String, Number, isNaN, isFinite). Indices count UTF-16 units (bytes
// before SWF 6); every string made goes through the machine, so that it
// counts against the frame's work budget and the string limit.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "avm1/units.h"
#include "avm1/vm.h"

namespace tavrin::swf::avm1 {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// What an array element costs beyond its text, so that splitting a long
// string into single characters is charged for its bookkeeping too.
constexpr std::size_t kElementCost = 64;

// Every index in these methods counts positions in this converted text.
std::u16string units_of(Vm& vm, const Value& v) { return to_units(to_string(v, vm.version()), vm.version()); }

// Goes through make_string, so the result is charged like any other string the machine makes.
Value string_of(Vm& vm, std::u16string_view u) { return vm.make_string(from_units(u, vm.version())); }

bool given(std::span<const Value> args, std::size_t i) { return i < args.size() && !is_undefined(args[i]); }

// ToInteger: NaN is 0, fractions are cut towards zero.
double integer_arg(Vm& vm, std::span<const Value> args, std::size_t i, double fallback) {
    if (!given(args, i)) return fallback;
    double n = to_number(args[i], vm.version());
    return std::isnan(n) ? 0 : std::trunc(n);
}

// Clamps to 0..len and cuts fractions: with len 5, -3 gives 0, 2.7 gives 2 and 99 gives 5.
std::size_t clamp_index(double i, std::size_t len) {
    return i <= 0 ? 0 : i >= static_cast<double>(len) ? len : static_cast<std::size_t>(i);
}

// A negative position counts from the end.
std::size_t from_end(double i, std::size_t len) { return clamp_index(i < 0 ? i + static_cast<double>(len) : i, len); }

Value char_at(Vm& vm, const Value& self, std::span<const Value> args) {
    std::u16string s = units_of(vm, self);
    double i = integer_arg(vm, args, 0, 0);
    // Out of range gives empty text directly, without make_string.
    if (i < 0 || i >= static_cast<double>(s.size())) return std::string();
    return string_of(vm, std::u16string_view(s).substr(static_cast<std::size_t>(i), 1));
}

Value char_code_at(Vm& vm, const Value& self, std::span<const Value> args) {
    std::u16string s = units_of(vm, self);
    double i = integer_arg(vm, args, 0, 0);
    // The code is one UTF-16 unit, so a character outside the basic plane shows as two surrogate
    // codes at two positions.
    if (i < 0 || i >= static_cast<double>(s.size())) return kNaN;
    return static_cast<double>(s[static_cast<std::size_t>(i)]);
}

Value index_of(Vm& vm, const Value& self, std::span<const Value> args) {
    std::u16string s = units_of(vm, self);
    std::u16string what = units_of(vm, args.empty() ? Value{Undefined{}} : args[0]);
    // An empty search text is found at from itself.
    std::size_t from = clamp_index(integer_arg(vm, args, 1, 0), s.size());
    std::size_t at = s.find(what, from);
    return at == std::u16string::npos ? -1.0 : static_cast<double>(at);
}

Value last_index_of(Vm& vm, const Value& self, std::span<const Value> args) {
    std::u16string s = units_of(vm, self);
    std::u16string what = units_of(vm, args.empty() ? Value{Undefined{}} : args[0]);
    // By default the whole string is searched. rfind accepts only matches that start at or before
    // from, so "abcabc".lastIndexOf("c", 4) is 2.
    double from = integer_arg(vm, args, 1, static_cast<double>(s.size()));
    if (from < 0) return -1.0;
    std::size_t at = s.rfind(what, clamp_index(from, s.size()));
    return at == std::u16string::npos ? -1.0 : static_cast<double>(at);
}

Value substr(Vm& vm, const Value& self, std::span<const Value> args) {
    std::u16string s = units_of(vm, self);
    // "hello".substr(-3, 2): start 2, length 2, giving "ll". A length past the end is cut by
    // substr.
    std::size_t start = from_end(integer_arg(vm, args, 0, 0), s.size());
    double len = integer_arg(vm, args, 1, static_cast<double>(s.size()));
    if (len <= 0) return std::string();
    return string_of(vm, std::u16string_view(s).substr(start, clamp_index(len, s.size())));
}

Value substring(Vm& vm, const Value& self, std::span<const Value> args) {
    std::u16string s = units_of(vm, self);
    std::size_t a = clamp_index(integer_arg(vm, args, 0, 0), s.size());
    std::size_t b = clamp_index(integer_arg(vm, args, 1, static_cast<double>(s.size())), s.size());
    // Reversed bounds are swapped and negative ones become 0: "hello".substring(4, 1) is "ell".
    if (a > b) std::swap(a, b);
    return string_of(vm, std::u16string_view(s).substr(a, b - a));
}

Value slice(Vm& vm, const Value& self, std::span<const Value> args) {
    std::u16string s = units_of(vm, self);
    std::size_t a = from_end(integer_arg(vm, args, 0, 0), s.size());
    std::size_t b = from_end(integer_arg(vm, args, 1, static_cast<double>(s.size())), s.size());
    // Both ends may count from the end, but they are not swapped: slice(-3, -1) on "hello" is
    // "ll", while slice(3, 1) is empty.
    if (a >= b) return std::string();
    return string_of(vm, std::u16string_view(s).substr(a, b - a));
}

Value split(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* out = vm.make(Object::Kind::array, vm.array_proto);
    if (!out) return Undefined{};
    std::u16string s = units_of(vm, self);
    double limit = given(args, 1) ? to_number(args[1], vm.version()) : kNaN;
    // A missing or NaN limit, or one of at least 2^32-1, means no limit. Otherwise the limit is
    // clamped, so a negative one is 0 and gives an empty array.
    std::size_t max = std::isnan(limit) || limit >= 4294967295.0 ? SIZE_MAX : clamp_index(limit, SIZE_MAX / 2);
    std::vector<std::u16string_view> parts;
    if (!given(args, 0)) {
        parts.push_back(s);
    } else {
        std::u16string sep = units_of(vm, args[0]);
        std::u16string_view rest = s;
        if (sep.empty()) {
            for (std::size_t i = 0; i < rest.size() && parts.size() < max; ++i) parts.push_back(rest.substr(i, 1));
        } else {
            for (;;) {
                std::size_t at = rest.find(sep);
                // With no match left, substr takes the rest, so "a,b,".split(",") ends with an
                // empty element.
                parts.push_back(rest.substr(0, at));
                if (at == std::u16string_view::npos || parts.size() >= max) break;
                rest.remove_prefix(at + sep.size());
            }
        }
    }
    // Needed for a limit of 0, since the loop above always pushes one part before checking it.
    if (parts.size() > max) parts.resize(max);
    std::size_t n = 0;
    // Stops as soon as the machine reports an error, such as a spent budget; length then counts
    // only the elements stored.
    for (; n < parts.size() && vm.error().empty(); ++n) {
        vm.charge(kElementCost);
        out->members[std::to_string(n)] = string_of(vm, parts[n]);
    }
    out->members[vm.key("length")] = static_cast<double>(n);
    return out;
}

// Case pairs 32 apart are changed for ASCII letters and three further ranges, and one range is
// shifted by 80. The listed exceptions in each direction, and every unit outside these ranges,
// stay as they are. Each unit maps to exactly one unit, so the length never changes.
char16_t change_case(char16_t c, bool upper) {
    auto in = [c](char16_t lo, char16_t hi) { return c >= lo && c <= hi; };
    if (upper) {
        if (in(u'a', u'z') || (in(0xE0, 0xFE) && c != 0xF7) || (in(0x3B1, 0x3C9) && c != 0x3C2) || in(0x430, 0x44F))
            return static_cast<char16_t>(c - 32);
        if (in(0x450, 0x45F)) return static_cast<char16_t>(c - 80);
    } else {
        if (in(u'A', u'Z') || (in(0xC0, 0xDE) && c != 0xD7) || (in(0x391, 0x3A9) && c != 0x3A2) || in(0x410, 0x42F))
            return static_cast<char16_t>(c + 32);
        if (in(0x400, 0x40F)) return static_cast<char16_t>(c + 80);
    }
    return c;
}

template <bool Upper>
Value to_case(Vm& vm, const Value& self, std::span<const Value>) {
    std::u16string s = units_of(vm, self);
    for (char16_t& c : s) c = change_case(c, Upper);
    return string_of(vm, s);
}

Value concat(Vm& vm, const Value& self, std::span<const Value> args) {
    std::string s = to_string(self, vm.version());
    for (const Value& a : args) {
        s += to_string(a, vm.version());
        // Arguments after this point are not even converted.
        if (s.size() > (8u << 20)) break;  // make_string refuses it below
    }
    return vm.make_string(std::move(s));
}

// Serves as both toString and valueOf: either gives self's text as a new string.
Value value_of(Vm& vm, const Value& self, std::span<const Value>) {
    return vm.make_string(to_string(self, vm.version()));
}

Value from_char_code(Vm& vm, const Value&, std::span<const Value> args) {
    std::u16string u;
    // Only the low 16 bits are kept, so 65 and 65601 both give "A".
    for (const Value& a : args) u += static_cast<char16_t>(to_int32(to_number(a, vm.version())) & 0xFFFF);
    return string_of(vm, u);
}

}  // namespace

// Defined in builtins_number.cpp and installed as globals below.
Value parse_int(Vm& vm, const Value&, std::span<const Value> args);
Value parse_float(Vm& vm, const Value&, std::span<const Value> args);

void install_string_builtins(Vm& vm) {
    // Made first because the String function takes it as its prototype below.
    vm.string_proto = vm.make(Object::Kind::plain);
    Object* g = vm.global();
    auto method = [&vm](Object* o, const char* name, NativeFn fn) { o->members[vm.key(name)] = vm.make_native(fn); };
    Object* p = vm.string_proto;
    method(p, "charAt", char_at);
    method(p, "charCodeAt", char_code_at);
    method(p, "indexOf", index_of);
    method(p, "lastIndexOf", last_index_of);
    method(p, "substr", substr);
    method(p, "substring", substring);
    method(p, "slice", slice);
    method(p, "split", split);
    method(p, "toUpperCase", to_case<true>);
    method(p, "toLowerCase", to_case<false>);
    method(p, "concat", concat);
    method(p, "toString", value_of);
    method(p, "valueOf", value_of);

    method(g, "String", [](Vm& vm, const Value&, std::span<const Value> args) -> Value {
        // With no argument, empty text is returned directly, without make_string.
        return args.empty() ? Value{std::string()} : vm.make_string(to_string(args[0], vm.version()));
    });
    // Reads back the native just stored, so prototype and fromCharCode hang on the String function
    // itself.
    Object* ctor = as_object(g->members[vm.key("String")]);
    ctor->members[vm.key("prototype")] = p;
    method(ctor, "fromCharCode", from_char_code);
    method(g, "Number", [](Vm& vm, const Value&, std::span<const Value> args) -> Value {
        // Number() with no argument is 0, while isNaN() and isFinite() below convert undefined.
        return args.empty() ? 0.0 : to_number(args[0], vm.version());
    });
    method(g, "isNaN", [](Vm& vm, const Value&, std::span<const Value> args) -> Value {
        return std::isnan(to_number(args.empty() ? Value{Undefined{}} : args[0], vm.version()));
    });
    method(g, "isFinite", [](Vm& vm, const Value&, std::span<const Value> args) -> Value {
        return std::isfinite(to_number(args.empty() ? Value{Undefined{}} : args[0], vm.version()));
    });
    // Both pass their arguments to the machine unchanged.
    method(g, "setInterval", [](Vm& vm, const Value&, std::span<const Value> args) { return vm.set_interval(args); });
    method(g, "clearInterval",
           [](Vm& vm, const Value&, std::span<const Value> args) { return vm.clear_interval(args); });
    method(g, "parseInt", parse_int);
    method(g, "parseFloat", parse_float);
}

}  // namespace tavrin::swf::avm1
