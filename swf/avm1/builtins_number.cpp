// parseInt and parseFloat: a number read from the start of a string,
// stopping at the first character that cannot continue it.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "avm1/vm.h"

namespace tavrin::swf::avm1 {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Space and the control characters tab to carriage return count as white space.
std::size_t skip_space(const std::string& s, std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    return i;
}

// 99 is above any allowed radix, so the digit loop in parse_int stops at any character that is not
// a letter or digit.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

std::string first_arg(Vm& vm, std::span<const Value> args) {
    return args.empty() ? std::string() : to_string(args[0], vm.version());
}

}  // namespace

// Without a radix, "0x" starts a hexadecimal number and a leading 0 an
// octal one, as the players of this format read it.
Value parse_int(Vm& vm, const Value&, std::span<const Value> args) {
    std::string s = first_arg(vm, args);
    std::size_t i = skip_space(s, 0);
    double sign = 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
    bool has_radix = args.size() > 1 && !is_undefined(args[1]);
    // A radix given as 0 is read as no radix.
    int radix = has_radix ? to_int32(to_number(args[1], vm.version())) : 0;
    bool hex_prefix = i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
    if (radix == 0) {
        // The octal case needs a character after the 0, so "0" alone is decimal. "012" gives 10,
        // while "09" reads only the 0 and gives 0.
        radix = hex_prefix ? 16 : (i + 1 < s.size() && s[i] == '0') ? 8 : 10;
    }
    if (radix < 2 || radix > 36) return kNaN;
    // The prefix is skipped only for radix 16, so parseInt("0x1A", 10) reads just "0".
    if (radix == 16 && hex_prefix) i += 2;
    double result = 0;
    std::size_t start = i;
    // Accumulates in a double, so long inputs lose precision instead of overflowing. A sign with
    // no digits after it gives NaN.
    for (; i < s.size() && digit_value(s[i]) < radix; ++i) result = result * radix + digit_value(s[i]);
    return i == start ? kNaN : sign * result;
}

Value parse_float(Vm& vm, const Value&, std::span<const Value> args) {
    std::string s = first_arg(vm, args);
    std::size_t i = skip_space(s, 0);
    std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // s[start] is the sign character when there is one, so "  -Infinity" gives -Infinity.
    if (s.compare(i, 8, "Infinity") == 0) return s[start] == '-' ? -INFINITY : INFINITY;
    auto digits = [&] {
        std::size_t from = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        return i - from;
    };
    std::size_t n = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        n += digits();
    }
    if (n == 0) return kNaN;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t mark = i++;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        // An exponent with no digits is dropped: "1e" and "1e+x" both read as 1.
        if (digits() == 0) i = mark;
    }
    // strtod sees only the scanned prefix, so "3.5px" gives 3.5 and ".5" gives 0.5, while "."
    // alone returned NaN above.
    return std::strtod(s.substr(start, i - start).c_str(), nullptr);
}

}  // namespace tavrin::swf::avm1
