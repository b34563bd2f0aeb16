#pragma once
// The display tree flattened into the order it is drawn in. Each node keeps
// both what it is (its own placement, independent of the output size) and
// where it lands (its placement composed with its parents' and the stage's
// scaling for one output size).
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "display/stage.h"
#include "parser/types.h"
#include "render/text_layout.h"

namespace tavrin::swf {

// A rectangle of output pixels.
struct PixelBox final {
    int x = 0, y = 0, width = 0, height = 0;
};

struct DrawNode final {
    // shape: a shape or glyph; clip: only carries a placement to its
    // children. A mask is drawn between mask_begin and mask_content, the
    // objects it masks between mask_content and mask_end. A node with
    // filters opens a group that group_end closes, holding it and its
    // children; so does a node with a blend mode. backdrop: the movie's
    // background colour (local_color's additions) under everything, first
    // in a list whose blend modes mix with what is under them.
    // scroll_begin clips what follows up to scroll_end to `scroll`'s size
    // under `matrix` (a clip's scroll rectangle). field_box: a text field's background and border.
    enum class Kind : std::uint8_t {
        shape,
        clip,
        bitmap,
        device_text,
        field_box,
        mask_begin,
        mask_content,
        mask_end,
        group_end,
        backdrop,
        scroll_begin,
        scroll_end
    };
    Kind kind = Kind::clip;
    // What is drawn: nesting level under the root, the shape (or none for
    // a clip, which only carries a placement to its children), the node's
    // own matrix and colour transform.
    int level = 0;
    const Shape* shape = nullptr;
    // A clip's drawing: kept alive with the node, so that a later drawing
    // is never taken for it by its address.
    std::shared_ptr<const Shape> drawing;
    const Bitmap* bitmap = nullptr;
    std::uint64_t bitmap_version = 0;
    std::shared_ptr<const DeviceText> text;
    // Non-empty when set. A copy, not the instance's own list: a later
    // frame may change that in place, and the kept list must still show
    // what was drawn.
    std::shared_ptr<const std::vector<Filter>> filters;
    double filter_scale = 1;  // output pixels per stage pixel, for filters
    // Where the group this node opens can draw (group_box.h), when known.
    PixelBox group_box;
    bool group_box_known = false;
    // Not normal: the node and its children are drawn into a group laid
    // onto what is under it in this mode (after the filters).
    BlendMode blend = BlendMode::normal;
    ScrollRect scroll;    // scroll_begin
    bool cached = false;  // kept as a bitmap: placed at whole output pixels
    bool nested = false;  // inside a mask or filter group
    // A text field's box, drawn (field_box) or clipping the node (its
    // glyphs and device text); field_local is the field's own placement,
    // field_matrix the composed one.
    const EditText* field = nullptr;
    std::shared_ptr<const EditText> field_keep;  // scripts replace a field's settings: keeps `field` unique
    Matrix field_local, field_matrix;
    Matrix local;
    ColorTransform local_color;
    // Where: composed with every parent's and the stage's transforms.
    Matrix matrix;
    ColorTransform color;
};

// Two lists whose nodes are the same up to some index draw the same pixels
// up to that index at any one output size: the composed transforms follow
// from the levels and the local ones. Doubles are compared bit for bit, so
// that "the same" means the same input to the rasteriser.
bool same_node(const DrawNode& a, const DrawNode& b);

// The transform that scales the stage to cover a width x height buffer
// keeping proportions, centred; none for a movie with an empty stage.
std::optional<Matrix> stage_transform(const Stage& stage, int width, int height);

// The visible nodes in drawing order: by depth, each clip before its
// children; hidden objects are left out with what is inside them. Masks
// hide all but what they cover of the objects above them up to their clip
// depth; a mask that covers no depth above its own masks nothing and is
// not drawn.
std::vector<DrawNode> flatten(const Stage& stage, const Matrix& base);

// One object's content as `flatten` would draw it (its drawing, then its
// children), under `base` and `cx` in place of its own placement.
std::vector<DrawNode> flatten_object(const Stage& stage, const DisplayObject& obj, const Matrix& base,
                                     const ColorTransform& cx);

}  // namespace tavrin::swf
