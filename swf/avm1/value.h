#pragma once
// AVM1 values and the conversions between them. Objects live in the
// machine's heap and are referred to by plain pointers; the heap is only
// collected between frames, when no script is running.
#include <string>
#include <variant>

namespace tavrin::swf::avm1 {

struct Object;
struct Undefined final {
    bool operator==(const Undefined&) const = default;
};
struct Null final {
    bool operator==(const Null&) const = default;
};

using Value = std::variant<Undefined, Null, bool, double, std::string, Object*>;

inline bool is_undefined(const Value& v) { return std::holds_alternative<Undefined>(v); }
inline Object* as_object(const Value& v) {
    auto* o = std::get_if<Object*>(&v);
    return o ? *o : nullptr;
}

// `version` is the SWF version: older movies convert undefined to 0 and "".
double to_number(const Value& v, int version);
std::string to_string(const Value& v, int version);
bool to_bool(const Value& v, int version);
std::int32_t to_int32(double d);
std::string number_to_string(double d);
std::string type_of(const Value& v);

}  // namespace tavrin::swf::avm1
