#pragma once
// A script's BitmapData.draw of a clip: the clip's content rendered over
// the bitmap's own pixels by the same renderer as the stage.
#include "display/bitmap_canvas.h"
#include "display/display_object.h"
#include "display/stage.h"
#include "render/shape_geometry.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

// Draws `obj`'s drawing and children (not its own placement) through `m`
// (the clip's pixels to the bitmap's) and `cx` over `into`, within the
// render's own limits; returns the path segments drawn. Shapes a script
// drew are measured for this draw only; `geometry` is left as it was.
std::size_t paint_object(const Stage& stage, const DisplayObject& obj, const Matrix& m, const ColorTransform& cx,
                         GeometryCache& geometry, const Limits& limits, BitmapCanvas& into);

}  // namespace tavrin::swf
