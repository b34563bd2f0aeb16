#pragma once
// Draws flattened display lists into a premultiplied ARGB32 buffer. The
// cairo types stay in the .cpp file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/draw_list.h"
#include "render/shape_geometry.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

struct RenderTarget final {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride_px = 0;

    // Sizes cairo can draw into; anything else is left untouched.
    bool drawable() const;
};

// A drawable target with the budget of path segments left for this render.
// Nodes are drawn one after another; between two of them the pixels in the
// target are exactly what the nodes drawn so far produce.
class Canvas final {
public:
    // `clear` empties the buffer first; otherwise drawing goes over what is
    // already there, with `segments_left` of the budget.
    Canvas(const RenderTarget& target, const GeometryCache& geometry, const Limits& limits, bool clear,
           std::size_t segments_left);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void draw(const DrawNode& node);
    // Finishes pending drawing so that the target's pixels can be read.
    void flush();
    std::size_t segments_left() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace tavrin::swf
