#include "render/draw_list.h"

#include <algorithm>
#include <cstring>

namespace tavrin::swf {
namespace {

// Deeper nesting than this is not drawn (the loader already refuses most).
constexpr int kMaxDrawnLevel = 64;

bool same_bits(const double* a, const double* b, std::size_t n) {
    return std::memcmp(a, b, n * sizeof(double)) == 0;
}

bool same_matrix(const Matrix& x, const Matrix& y) {
    const double a[] = {x.a, x.b, x.c, x.d, x.tx, x.ty};
    const double b[] = {y.a, y.b, y.c, y.d, y.tx, y.ty};
    return same_bits(a, b, 6);
}

bool same_color(const ColorTransform& x, const ColorTransform& y) {
    const double a[] = {x.r_mult, x.g_mult, x.b_mult, x.a_mult, x.r_add, x.g_add, x.b_add, x.a_add};
    const double b[] = {y.r_mult, y.g_mult, y.b_mult, y.a_mult, y.r_add, y.g_add, y.b_add, y.a_add};
    return same_bits(a, b, 8);
}

void add_children(const DisplayObject& parent, const Matrix& m, const ColorTransform& cx, int level,
                  std::vector<DrawNode>& out) {
    if (level > kMaxDrawnLevel) return;
    for (const auto& [depth, child] : parent.children) {
        if (!child->visible || child->is_mask) continue;
        DrawNode n;
        n.level = level;
        n.shape = child->shape.get();
        n.local = child->matrix;
        n.local_color = child->color;
        n.matrix = m * child->matrix;
        n.color = cx * child->color;
        out.push_back(n);
        if (child->is_clip()) add_children(*child, n.matrix, n.color, level + 1, out);
    }
}

}  // namespace

bool same_node(const DrawNode& a, const DrawNode& b) {
    return a.level == b.level && a.shape == b.shape && same_matrix(a.local, b.local) &&
           same_color(a.local_color, b.local_color);
}

std::optional<Matrix> stage_transform(const Stage& stage, int width, int height) {
    const Rect& f = stage.movie().frame_size;
    double fw = double(f.x_max) - f.x_min, fh = double(f.y_max) - f.y_min;
    if (!(fw > 0 && fh > 0)) return std::nullopt;
    double scale = std::max(width / fw, height / fh);
    Matrix base;
    base.a = base.d = scale;
    base.tx = (width - fw * scale) / 2 - f.x_min * scale;
    base.ty = (height - fh * scale) / 2 - f.y_min * scale;
    return base;
}

std::vector<DrawNode> flatten(const Stage& stage, const Matrix& base) {
    std::vector<DrawNode> out;
    add_children(stage.root(), base, ColorTransform{}, 0, out);
    return out;
}

}  // namespace tavrin::swf
