#include "avm1/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "avm1/object.h"

namespace tavrin::swf::avm1 {

std::string number_to_string(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0) return "0";
    char buf[40];
    if (std::fabs(d) < 1e15 && d == std::trunc(d)) {
        std::snprintf(buf, sizeof buf, "%.0f", d);
    } else {
        std::snprintf(buf, sizeof buf, "%.15g", d);
    }
    return buf;
}

namespace {
double string_to_number(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::numeric_limits<double>::quiet_NaN();
    std::string t = s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        char* end = nullptr;
        long long v = std::strtoll(t.c_str() + 2, &end, 16);
        return *end ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(v);
    }
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end) return std::numeric_limits<double>::quiet_NaN();
    return v;
}
}  // namespace

double to_number(const Value& v, int version) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (std::holds_alternative<Undefined>(v) || std::holds_alternative<Null>(v)) return version >= 7 ? nan : 0;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* s = std::get_if<std::string>(&v)) {
        if (s->empty()) return version >= 5 ? nan : 0;
        return string_to_number(*s);
    }
    Object* o = std::get<Object*>(v);
    if (o->kind == Object::Kind::date) return o->time;
    return nan;
}

std::string to_string(const Value& v, int version) {
    if (std::holds_alternative<Undefined>(v)) return version >= 7 ? "undefined" : "";
    if (std::holds_alternative<Null>(v)) return "null";
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&v)) return number_to_string(*d);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    Object* o = std::get<Object*>(v);
    switch (o->kind) {
        case Object::Kind::function: return "[type Function]";
        case Object::Kind::clip: return "[movieclip]";
        case Object::Kind::date: return number_to_string(o->time);
        default: return "[object Object]";
    }
}

bool to_bool(const Value& v, int version) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* d = std::get_if<double>(&v)) return *d != 0 && !std::isnan(*d);
    if (auto* s = std::get_if<std::string>(&v)) {
        if (version >= 7) return !s->empty();
        double n = string_to_number(*s);
        return n != 0 && !std::isnan(n);
    }
    return std::holds_alternative<Object*>(v);
}

std::int32_t to_int32(double d) {
    if (!std::isfinite(d)) return 0;
    double m = std::fmod(std::trunc(d), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}

std::string type_of(const Value& v) {
    if (std::holds_alternative<Undefined>(v)) return "undefined";
    if (std::holds_alternative<Null>(v)) return "null";
    if (std::holds_alternative<bool>(v)) return "boolean";
    if (std::holds_alternative<double>(v)) return "number";
    if (std::holds_alternative<std::string>(v)) return "string";
    Object* o = std::get<Object*>(v);
    if (o->kind == Object::Kind::function) return "function";
    if (o->kind == Object::Kind::clip) return "movieclip";
    return "object";
}

}  // namespace tavrin::swf::avm1
