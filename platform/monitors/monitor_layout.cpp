#include "monitors/monitor_layout.h"

#include <algorithm>
#include <cmath>

namespace tavrin::platform::monitors {

namespace {

bool inside(const PixelRect& inner, const PixelRect& outer) { return intersect(inner, outer) == inner; }

int show_index(const MonitorList& m) {
    const int n = static_cast<int>(m.rects.size());
    if (m.primary >= 0 && m.primary < n && !m.rects[m.primary].empty()) return m.primary;
    for (int i = 0; i < n; ++i)
        if (!m.rects[i].empty()) return i;
    return -1;
}

}  // namespace

CoverLayout layout_cover(const MonitorList& monitors, const PixelRect& desktop) {
    const int shown = show_index(monitors);
    if (shown < 0) return {desktop, {}};
    CoverLayout out{monitors.rects[shown], {}};
    for (int i = 0; i < static_cast<int>(monitors.rects.size()); ++i) {
        const PixelRect& r = monitors.rects[i];
        if (i == shown || r.empty() || inside(r, out.show)) continue;
        if (std::any_of(out.black.begin(), out.black.end(), [&](const PixelRect& b) { return inside(r, b); })) continue;
        // A bigger monitor listed later takes in the smaller one it mirrors.
        std::erase_if(out.black, [&](const PixelRect& b) { return inside(b, r); });
        out.black.push_back(r);
    }
    if (out.black.size() > kMaxBlackWindows) {
        PixelRect all;
        for (const PixelRect& b : out.black) all = unite(all, b);
        out.black = {all};
    }
    return out;
}

PixelSize miniature_screen(PixelSize host) {
    if (host.w <= 0 || host.h <= 0 || (host.w >= 640 && host.h >= 480)) return host;
    const double k = std::max(1024.0 / host.w, 768.0 / host.h);
    return {static_cast<int>(std::lround(host.w * k)), static_cast<int>(std::lround(host.h * k))};
}

}  // namespace tavrin::platform::monitors
