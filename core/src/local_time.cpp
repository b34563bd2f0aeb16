#include "tavrin/core/local_time.h"

#include <ctime>

namespace tavrin::core {

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

int local_offset_s(std::int64_t utc_ms) {
    // Floor division: an instant before 1970 still falls in its own second.
    std::int64_t secs = utc_ms / 1000 - (utc_ms % 1000 < 0 ? 1 : 0);
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &t) != 0) return 0;
#else
    if (!localtime_r(&t, &local)) return 0;
#endif
    // The broken-down local time read back as if it were UTC, minus the
    // instant itself, is the offset; no tm_gmtoff needed.
    std::int64_t as_utc = days_from_civil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                          static_cast<unsigned>(local.tm_mday)) *
                              86400 +
                          local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return static_cast<int>(as_utc - secs);
}

}  // namespace tavrin::core
