#pragma once
// Where a full-screen cover goes when the system has several monitors: the
// show on the primary monitor, laid out for that monitor alone, and a plain
// black window over each of the others, so that nothing of the desktop is
// left in sight. Both native backends list their monitors and follow this.
#include <vector>

#include "tavrin/platform/platform.h"

namespace tavrin::platform::monitors {

// Monitors as the system lists them, in its own order, in the coordinates
// of the desktop (a monitor left of or above the primary has negative ones
// on Windows; X puts the desktop's corner at 0, 0).
struct MonitorList {
    std::vector<PixelRect> rects;
    int primary = -1;  // index into rects; -1: the system names none
};

struct CoverLayout {
    PixelRect show;                // the cover with the show
    std::vector<PixelRect> black;  // plain black windows, stacked below the show
    friend bool operator==(const CoverLayout&, const CoverLayout&) = default;
};

// Above this many other monitors one black window spans the whole desktop
// behind the show instead of one window per monitor.
constexpr std::size_t kMaxBlackWindows = 8;

// The layout for the listed monitors. `desktop` is the whole desktop, used
// when the list holds no usable monitor (no monitor extension, or only
// empty ones): the show then covers the desktop, as on one monitor.
//  - Empty monitors are left out.
//  - The show goes on the primary; without one (or if it is empty) on the
//    first usable monitor.
//  - A monitor wholly inside one already covered (a mirror, or a clone of
//    the primary) gets no window of its own; one that only overlaps does.
//  - More than kMaxBlackWindows others: one black window over their union.
CoverLayout layout_cover(const MonitorList& monitors, const PixelRect& desktop);

// A small host window shows the show as a miniature of a full screen: the
// size of that screen, host-shaped and at least 1024 by 768, or the host's
// own size when it is large enough (640 by 480 and up) or empty.
PixelSize miniature_screen(PixelSize host);

}  // namespace tavrin::platform::monitors
