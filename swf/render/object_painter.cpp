#include "render/object_painter.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "render/draw_list.h"
#include "render/renderer.h"

namespace tavrin::swf {

namespace {

// A clip that shows the very bitmap it is drawn into reads the pixels as
// they were before this draw, not as the draw changes them.
std::shared_ptr<const Bitmap> unalias(std::vector<DrawNode>& nodes, const BitmapCanvas& into) {
    const std::shared_ptr<const Bitmap> own = into.picture();
    std::shared_ptr<const Bitmap> copy;
    for (DrawNode& n : nodes) {
        if (!own || n.bitmap != own.get()) continue;
        if (!copy) copy = std::make_shared<const Bitmap>(*own);
        n.bitmap = copy.get();
    }
    return copy;
}

}  // namespace

std::size_t paint_object(const Stage& stage, const DisplayObject& obj, const Matrix& m, const ColorTransform& cx,
                         GeometryCache& geometry, const Limits& limits, BitmapCanvas& into) {
    if (!into.valid()) return 0;
    // The clip's own units are twips; the matrix takes its pixels.
    const Matrix base = m * Matrix{1.0 / 20, 0, 0, 1.0 / 20, 0, 0};
    std::vector<DrawNode> nodes = flatten_object(stage, obj, base, cx);
    if (nodes.empty()) return 0;
    const std::shared_ptr<const Bitmap> keep = unalias(nodes, into);
    std::vector<const Shape*> added;
    for (const DrawNode& n : nodes) {
        if (!n.drawing || geometry.count(n.drawing.get())) continue;
        geometry.emplace(n.drawing.get(), build_geometry(n.drawing));
        added.push_back(n.drawing.get());
    }
    std::size_t drawn = 0;
    into.paint([&](std::uint32_t* pixels, int width, int height) {
        Canvas canvas({pixels, width, height, width}, geometry, limits, false, limits.max_render_segments);
        for (const DrawNode& n : nodes) canvas.draw(n);
        canvas.flush();
        drawn = limits.max_render_segments - canvas.segments_left();
    });
    for (const Shape* s : added) geometry.erase(s);
    return drawn;
}

}  // namespace tavrin::swf
