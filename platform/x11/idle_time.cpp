#include "idle_time.h"

#include <X11/extensions/sync.h>

#include <cstring>

namespace tavrin::platform::x11 {

namespace {

std::optional<XSyncCounter> idle_counter(Display* dpy) {
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XSyncQueryExtension(dpy, &event_base, &error_base) || !XSyncInitialize(dpy, &major, &minor))
        return std::nullopt;
    int n = 0;
    XSyncSystemCounter* counters = XSyncListSystemCounters(dpy, &n);
    std::optional<XSyncCounter> found;
    for (int i = 0; i < n && counters; ++i) {
        if (std::strcmp(counters[i].name, "IDLETIME") == 0) found = counters[i].counter;
    }
    if (counters) XSyncFreeSystemCounterList(counters);
    return found;
}

}  // namespace

std::optional<std::int64_t> idle_ms(Display* dpy) {
    const auto counter = idle_counter(dpy);
    XSyncValue value;
    if (!counter || !XSyncQueryCounter(dpy, *counter, &value)) return std::nullopt;
    return (static_cast<std::int64_t>(XSyncValueHigh32(value)) << 32) |
           static_cast<std::uint32_t>(XSyncValueLow32(value));
}

}  // namespace tavrin::platform::x11
