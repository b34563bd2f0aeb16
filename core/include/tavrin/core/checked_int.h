#pragma once
// Floating-point to integer conversion that refuses what does not fit: a
// plain cast of NaN, an infinity or a value out of range is undefined.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tavrin::core {

// The value as a 32-bit signed integer when it is a whole number in range
// after the caller's rounding; the fraction, if any, is cut toward zero.
inline std::optional<std::int32_t> to_int32(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    double t = std::trunc(v);
    if (t < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(t);
}

}  // namespace tavrin::core
