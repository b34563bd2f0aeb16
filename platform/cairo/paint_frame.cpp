#include "cairo/paint_frame.h"

namespace tavrin::platform::cairo {

PixelRect paint_frame(cairo_surface_t* buffer, PixelSize size, const PixelRect& dirty, ImageCache& images,
                      TextDrawer& text, const std::function<void(Painter&)>& draw, const PaintPrepare& prepare) {
    const PixelRect area = intersect(dirty, {0, 0, size.w, size.h});
    if (area.empty()) return area;
    if (prepare) prepare(area);
    // The painter's cairo context is gone when this returns: all it drew is
    // in the buffer before the backend shows the area.
    CairoPainter painter(buffer, area, images, text);
    if (draw) draw(painter);
    return area;
}

}  // namespace tavrin::platform::cairo
