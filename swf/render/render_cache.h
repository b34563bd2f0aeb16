#pragma once
// Repaints a movie by redrawing only the top of its display list.
//
// A clock repaints once a second and only its hands turn; the dial under
// them is the same picture every time. The cache keeps a copy of the output
// buffer as it was after drawing the nodes below a boundary, and the draw
// list that produced it. When the nodes below the boundary are the same
// again (same shapes, same placements, at the same output size), a render
// copies that picture and draws only the nodes from the boundary up. Drawing
// is sequential, so the result is the same, pixel for pixel, as drawing
// everything.
//
// The boundary is the first node that changed since the previous render,
// which is where the next change is most likely to be.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "display/stage.h"
#include "render/draw_list.h"
#include "render/renderer.h"
#include "render/shape_geometry.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

class RenderCache final {
public:
    // Clears the target to transparent, then draws the stage scaled to
    // cover it keeping proportions, centred (overflow is cropped). Keeps no
    // picture when it would take more than limits.max_render_cache_bytes.
    void render(const Stage& stage, GeometryCache& geometry, const RenderTarget& target, const Limits& limits);

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // What is known of the output after drawing the nodes below the boundary.
    enum class Picture {
        none,
        kept,  // a copy is in pixels_
        // Nothing shows. cairo draws the first shape on a freshly cleared
        // surface differently (a source copy instead of compositing), and
        // whether anything reached the surface before is cairo's business,
        // so such a picture is not copied back: the render starts afresh.
        blank,
    };

    // Adds the paths of the drawings among `nodes` to `geometry` and drops
    // those of drawings no longer shown.
    void update_drawings(const std::vector<DrawNode>& nodes, GeometryCache& geometry);
    void save(const RenderTarget& t, std::size_t boundary, std::size_t segments_left);
    void restore(const RenderTarget& t) const;

    std::vector<const Shape*> drawings_;  // keys of `geometry` that are drawings
    std::vector<DrawNode> last_;          // what the previous render drew
    bool rendered_ = false;
    Picture picture_ = Picture::none;
    std::vector<std::uint32_t> pixels_;  // the output after drawing nodes [0, boundary_)
    int width_ = 0, height_ = 0;
    std::size_t boundary_ = kNone;
    std::size_t segments_left_ = 0;  // of the render budget, after those nodes
};

}  // namespace tavrin::swf
