#pragma once
// The local time zone, for clocks that show the time of day.
#include <cstdint>

namespace tavrin::core {

// Seconds to add to UTC to get local time at the instant `utc_ms`
// (milliseconds since 1970 UTC), daylight saving included; 0 when the
// system cannot say.
int local_offset_s(std::int64_t utc_ms);

// Days from 1970-01-01 to the given date of the proleptic Gregorian
// calendar (month 1 to 12).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);

}  // namespace tavrin::core
