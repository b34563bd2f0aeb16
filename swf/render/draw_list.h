#pragma once
// The display tree flattened into the order it is drawn in. Each node keeps
// both what it is (its own placement, independent of the output size) and
// where it lands (its placement composed with its parents' and the stage's
// scaling for one output size).
#include <cstddef>
#include <optional>
#include <vector>

#include "display/stage.h"
#include "parser/types.h"

namespace tavrin::swf {

struct DrawNode final {
    // What is drawn: nesting level under the root, the shape (or none for
    // a clip, which only carries a placement to its children), the node's
    // own matrix and colour transform.
    int level = 0;
    const Shape* shape = nullptr;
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
// children; hidden objects and masks are left out with what is inside them.
std::vector<DrawNode> flatten(const Stage& stage, const Matrix& base);

}  // namespace tavrin::swf
