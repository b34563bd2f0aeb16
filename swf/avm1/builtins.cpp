// The few built-in objects clock movies use: Date (local time through the
// injected clock), Math, and the timeline methods of MovieClip.
#include <cmath>
#include <limits>
#include <numbers>

#include "avm1/builtins_display.h"
#include "avm1/vm.h"

namespace tavrin::swf::avm1 {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDayMs = 86'400'000.0;

double arg(Vm& vm, std::span<const Value> args, std::size_t i, double fallback = kNaN) {
    return i < args.size() ? to_number(args[i], vm.version()) : fallback;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
double days_from_civil(double y, double m, double d) {
    y -= m <= 2;
    double era = std::floor(y / 400);
    double yoe = y - era * 400;
    double mp = std::fmod(m + 9, 12);
    double doy = std::floor((153 * mp + 2) / 5) + d - 1;
    double doe = yoe * 365 + std::floor(yoe / 4) - std::floor(yoe / 100) + doy;
    return era * 146097 + doe - 719468;
}

struct Civil final {
    double year, month, day;
};

Civil civil_from_days(double z) {
    z += 719468;
    double era = std::floor(z / 146097);
    double doe = z - era * 146097;
    double yoe = std::floor((doe - std::floor(doe / 1460) + std::floor(doe / 36524) - std::floor(doe / 146096)) / 365);
    double doy = doe - (365 * yoe + std::floor(yoe / 4) - std::floor(yoe / 100));
    double mp = std::floor((5 * doy + 2) / 153);
    double d = doy - std::floor((153 * mp + 2) / 5) + 1;
    double m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2), m, d};
}

double floor_mod(double a, double b) { return a - std::floor(a / b) * b; }

double local_ms(Vm& vm, Object* self, bool utc) {
    if (!self || self->kind != Object::Kind::date || !std::isfinite(self->time)) return kNaN;
    if (utc || std::fabs(self->time) > 8.64e15) return self->time;
    return self->time + vm.local_offset_s(static_cast<std::int64_t>(self->time)) * 1000.0;
}

template <int Part, bool Utc>
Value date_get(Vm& vm, const Value& this_v, std::span<const Value>) {
    Object* self = as_object(this_v);
    double t = local_ms(vm, self, Utc);
    if (std::isnan(t)) return kNaN;
    double day = std::floor(t / kDayMs);
    double in_day = t - day * kDayMs;
    switch (Part) {
        case 0: return std::floor(in_day / 3'600'000);
        case 1: return floor_mod(std::floor(in_day / 60'000), 60);
        case 2: return floor_mod(std::floor(in_day / 1000), 60);
        case 3: return floor_mod(in_day, 1000);
        case 4: return floor_mod(day + 4, 7);
        case 5: return civil_from_days(day).day;
        case 6: return civil_from_days(day).month - 1;
        case 7: return civil_from_days(day).year;
        case 8: return civil_from_days(day).year - 1900;
        default: return kNaN;
    }
}

Value date_time(Vm&, const Value& this_v, std::span<const Value>) {
    Object* self = as_object(this_v);
    return self && self->kind == Object::Kind::date ? self->time : kNaN;
}

Value date_offset(Vm& vm, const Value& this_v, std::span<const Value>) {
    Object* self = as_object(this_v);
    if (!self || self->kind != Object::Kind::date || !std::isfinite(self->time)) return kNaN;
    return -vm.local_offset_s(static_cast<std::int64_t>(std::clamp(self->time, -8.64e15, 8.64e15))) / 60.0;
}

Value date_set_time(Vm& vm, const Value& this_v, std::span<const Value> args) {
    Object* self = as_object(this_v);
    if (!self || self->kind != Object::Kind::date) return kNaN;
    self->time = arg(vm, args, 0);
    return self->time;
}

Value date_ctor(Vm& vm, const Value&, std::span<const Value> args) {
    Object* d = vm.make(Object::Kind::date, vm.date_proto);
    if (!d) return Undefined{};
    if (args.empty()) {
        d->time = static_cast<double>(vm.now_ms());
    } else if (args.size() == 1) {
        d->time = arg(vm, args, 0);
    } else {
        double y = arg(vm, args, 0), mo = arg(vm, args, 1);
        if (y >= 0 && y <= 99) y += 1900;
        double days = days_from_civil(y + std::floor(mo / 12), floor_mod(mo, 12) + 1, 1) + arg(vm, args, 2, 1) - 1;
        double local = days * kDayMs + arg(vm, args, 3, 0) * 3'600'000 + arg(vm, args, 4, 0) * 60'000 +
                       arg(vm, args, 5, 0) * 1000 + arg(vm, args, 6, 0);
        if (!std::isfinite(local) || std::fabs(local) > 8.64e15) {
            d->time = kNaN;
        } else {
            auto guess = static_cast<std::int64_t>(local);
            double off = vm.local_offset_s(guess - vm.local_offset_s(guess) * 1000LL) * 1000.0;
            d->time = local - off;
        }
    }
    return d;
}

template <double (*F)(double)>
Value math1(Vm& vm, const Value&, std::span<const Value> args) {
    return F(arg(vm, args, 0));
}

Value math_atan2(Vm& vm, const Value&, std::span<const Value> a) { return std::atan2(arg(vm, a, 0), arg(vm, a, 1)); }
Value math_pow(Vm& vm, const Value&, std::span<const Value> a) { return std::pow(arg(vm, a, 0), arg(vm, a, 1)); }
Value math_min(Vm& vm, const Value&, std::span<const Value> a) { return std::fmin(arg(vm, a, 0), arg(vm, a, 1)); }
Value math_max(Vm& vm, const Value&, std::span<const Value> a) { return std::fmax(arg(vm, a, 0), arg(vm, a, 1)); }
Value math_round(Vm& vm, const Value&, std::span<const Value> a) { return std::floor(arg(vm, a, 0) + 0.5); }
Value math_random(Vm& vm, const Value&, std::span<const Value>) {
    return static_cast<double>(static_cast<std::uint64_t>(vm.now_ms()) % 1000003u) / 1000003.0;
}

template <int Op>
Value clip_method(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* d = vm.clip_of(self);
    if (!d) return Undefined{};
    if (Op == 0) d->playing = true;
    if (Op == 1) d->playing = false;
    if (Op == 2 || Op == 3) {
        if (args.empty()) return Undefined{};
        int frame = -1;
        if (auto* s = std::get_if<std::string>(&args[0])) frame = vm.stage().find_label(*d, *s);
        if (frame < 0) {
            double n = to_number(args[0], vm.version());
            if (std::isfinite(n)) frame = static_cast<int>(std::clamp(n, 0.0, 1e6)) - 1;
        }
        if (frame >= 0) vm.stage().goto_frame(*d, frame);
        d->playing = Op == 2;
    }
    if (Op == 4 || Op == 5) {
        vm.stage().goto_frame(*d, d->current_frame + (Op == 4 ? 1 : -1));
        d->playing = false;
    }
    if (!vm.stage().error().empty()) vm.fail(vm.stage().error());
    return Undefined{};
}

Value object_ctor(Vm&, const Value&, std::span<const Value>) { return Undefined{}; }

Value array_ctor(Vm& vm, const Value&, std::span<const Value> args) {
    Object* a = vm.make(Object::Kind::array, vm.array_proto);
    if (!a) return Undefined{};
    for (std::size_t i = 0; i < args.size(); ++i) a->members[std::to_string(i)] = args[i];
    a->members[vm.key("length")] = static_cast<double>(args.size());
    return a;
}

}  // namespace

void install_string_builtins(Vm& vm);
void install_drawing_builtins(Vm& vm);
void install_clip_builtins(Vm& vm);
void install_color_builtins(Vm& vm);
void install_text_field_builtins(Vm& vm);
void install_bitmap_builtins(Vm& vm);
void install_stage_builtins(Vm& vm);

void install_builtins(Vm& vm) {
    vm.object_proto = vm.make(Object::Kind::plain);
    vm.object_proto->proto = nullptr;
    vm.date_proto = vm.make(Object::Kind::plain);
    vm.clip_proto = vm.make(Object::Kind::plain);
    vm.array_proto = vm.make(Object::Kind::plain);
    Object* g = vm.global();
    g->proto = nullptr;
    auto method = [&vm](Object* o, const char* name, NativeFn fn) { o->members[vm.key(name)] = vm.make_native(fn); };
    auto ctor = [&](const char* name, NativeFn fn, Object* proto) {
        Object* c = vm.make_native(fn);
        c->members[vm.key("prototype")] = proto;
        g->members[vm.key(name)] = c;
    };
    ctor("Date", date_ctor, vm.date_proto);
    ctor("Object", object_ctor, vm.object_proto);
    ctor("Array", array_ctor, vm.array_proto);
    ctor("MovieClip", object_ctor, vm.clip_proto);

    Object* d = vm.date_proto;
    method(d, "getHours", date_get<0, false>);
    method(d, "getMinutes", date_get<1, false>);
    method(d, "getSeconds", date_get<2, false>);
    method(d, "getMilliseconds", date_get<3, false>);
    method(d, "getDay", date_get<4, false>);
    method(d, "getDate", date_get<5, false>);
    method(d, "getMonth", date_get<6, false>);
    method(d, "getFullYear", date_get<7, false>);
    method(d, "getYear", date_get<8, false>);
    method(d, "getUTCHours", date_get<0, true>);
    method(d, "getUTCMinutes", date_get<1, true>);
    method(d, "getUTCSeconds", date_get<2, true>);
    method(d, "getUTCMilliseconds", date_get<3, true>);
    method(d, "getTime", date_time);
    method(d, "valueOf", date_time);
    method(d, "setTime", date_set_time);
    method(d, "getTimezoneOffset", date_offset);

    Object* m = vm.make(Object::Kind::plain);
    g->members[vm.key("Math")] = m;
    m->members[vm.key("PI")] = std::numbers::pi;
    m->members[vm.key("E")] = std::numbers::e;
    method(m, "abs", math1<std::fabs>);
    method(m, "floor", math1<std::floor>);
    method(m, "ceil", math1<std::ceil>);
    method(m, "sin", math1<std::sin>);
    method(m, "cos", math1<std::cos>);
    method(m, "tan", math1<std::tan>);
    method(m, "asin", math1<std::asin>);
    method(m, "acos", math1<std::acos>);
    method(m, "atan", math1<std::atan>);
    method(m, "sqrt", math1<std::sqrt>);
    method(m, "exp", math1<std::exp>);
    method(m, "log", math1<std::log>);
    method(m, "atan2", math_atan2);
    method(m, "pow", math_pow);
    method(m, "min", math_min);
    method(m, "max", math_max);
    method(m, "round", math_round);
    method(m, "random", math_random);

    install_string_builtins(vm);
    install_display_builtins(vm);

    Object* c = vm.clip_proto;
    method(c, "play", clip_method<0>);
    method(c, "stop", clip_method<1>);
    method(c, "gotoAndPlay", clip_method<2>);
    method(c, "gotoAndStop", clip_method<3>);
    method(c, "nextFrame", clip_method<4>);
    method(c, "prevFrame", clip_method<5>);
    install_drawing_builtins(vm);
    install_clip_builtins(vm);
    install_color_builtins(vm);
    install_text_field_builtins(vm);
    install_bitmap_builtins(vm);
    install_stage_builtins(vm);
}

}  // namespace tavrin::swf::avm1
