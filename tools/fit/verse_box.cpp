#include "verse_box.h"

#include <algorithm>
#include <cmath>

namespace tavrin::fit {

namespace {

constexpr float kTwips = 15.0f;

int to_pixels(float twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / kTwips)); }

}  // namespace

VerseBox verse_box_for_screen(int width_px, int height_px) {
    VerseBox box;
    box.screen_w = width_px;
    box.screen_h = height_px;
    const float W = static_cast<float>(width_px) * kTwips;
    const float H = static_cast<float>(height_px) * kTwips;

    // Load: the screen height in twips, rounded half to even, over 300.
    box.size_pt = static_cast<std::int32_t>(std::nearbyint(H)) / 300;

    // Resize: the clock first (its margin from the design height), then the
    // verse block to its right, each value read back as it was assigned.
    float clock_h = 4995.0f;
    float clock_left = (H - clock_h) / 8;
    float clock_top = (H - clock_h) / 8;
    float clock_w = H / 2;
    float left = clock_w + clock_left;
    float top = clock_top - 300;
    float width = std::max(0.0f, W - left - 300);
    float height = H - top - 900;

    int x0 = to_pixels(left), y0 = to_pixels(top);
    int x1 = to_pixels(left + width), y1 = to_pixels(top + height);
    box.rect = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return box;
}

}  // namespace tavrin::fit
