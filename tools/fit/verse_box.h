#pragma once
// Where the cover window puts its verse block on a full screen of a given
// size, and the type size it gives the verse labels: the same single-
// precision twip arithmetic as the window's Load and Resize handlers, then
// the same rounding to whole pixels as the forms runtime's labels.
#include <cstdint>

#include "tavrin/platform/platform.h"

namespace tavrin::fit {

struct VerseBox {
    int screen_w = 0, screen_h = 0;  // pixels
    std::int32_t size_pt = 0;        // the verse type size, whole points
    platform::PixelRect rect;        // the main verse label, in client pixels
};

VerseBox verse_box_for_screen(int width_px, int height_px);

}  // namespace tavrin::fit
