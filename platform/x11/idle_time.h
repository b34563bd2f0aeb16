#pragma once
// How long the user has left keyboard and pointer alone, as the X server
// counts it (the SYNC extension's IDLETIME counter, which every input
// device, XTest's included, sets back to 0).
#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace tavrin::platform::x11 {

// Milliseconds since the last input on this display; nothing when the
// server has no such counter.
std::optional<std::int64_t> idle_ms(Display* dpy);

}  // namespace tavrin::platform::x11
