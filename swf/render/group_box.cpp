/*
 * Walks a flat draw list once, keeping a stack of open groups, and works out for each filter or
 * blend group the output pixels its content can touch. Each node's own extent is its shape, field
 * or bitmap rectangle carried through its matrix. A group's extent gathers its opener's and its
 * children's, is grown by its filters' reach when the group closes, and then feeds the group
 * around it. Extents that cannot be bounded (non-finite, too far out, inverted, device text with
 * no field, the backdrop) become unknown and pass upward, so the groups holding them get no box.
 */
#include "render/group_box.h"

#include <algorithm>
#include <cmath>

#include "render/filters.h"

namespace tavrin::swf {
namespace {

// Anti-aliasing and rounding reach a little past the outline.
constexpr double kMargin = 2;
// Boxes further out than this are as good as unknown.
constexpr double kFar = 1 << 24;

// A running bounding box on the output. `known` false means no bound can be given and outweighs
// any content; `empty` with `known` means nothing is drawn, which adds nothing to a parent.
struct Extent final {
    bool known = true;
    bool empty = true;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    void add(double x, double y) {
        // The first point sets all four edges, so the zero corners of an empty extent are never
        // kept.
        if (empty) {
            x0 = x1 = x;
            y0 = y1 = y;
            empty = false;
            return;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // An unknown child makes this extent unknown for good; for a known one its two corners are
    // enough, as the box is axis-aligned.
    void add(const Extent& e) {
        if (!e.known) known = false;
        if (!e.known || e.empty) return;
        add(e.x0, e.y0);
        add(e.x1, e.y1);
    }
};

Extent unknown() {
    Extent e;
    e.known = false;
    return e;
}

// A rectangle in twips (or a bitmap's pixels) under `m`, on the output.
Extent placed(const Matrix& m, double x0, double y0, double x1, double y1) {
    // A zero-size or inverted rectangle (or one with NaN edges) gives unknown rather than empty,
    // so its group gets no box instead of a zero one.
    if (!(x1 > x0 && y1 > y0)) return unknown();
    Extent e;
    // All four corners are mapped, as a rotation or skew can put any of them at an edge.
    for (double x : {x0, x1})
        for (double y : {y0, y1}) {
            const double px = m.a * x + m.c * y + m.tx, py = m.b * x + m.d * y + m.ty;
            // One corner that is not finite or lies past kFar makes the whole rectangle unknown.
            if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > kFar || std::fabs(py) > kFar)
                return unknown();
            e.add(px, py);
        }
    return e;
}

Extent placed(const Matrix& m, const Rect& r) { return placed(m, r.x_min, r.y_min, r.x_max, r.y_max); }

// What one node draws itself (markers and clips draw nothing).
Extent own(const DrawNode& n) {
    using K = DrawNode::Kind;
    switch (n.kind) {
        case K::shape:
            // Glyphs of a field are clipped to its box; their own bounds
            // may be missing (fonts without layout).
            if (n.field) return placed(n.field_matrix, n.field->bounds);
            return n.shape ? placed(n.matrix, n.shape->bounds) : Extent{};
        case K::bitmap:
            // Bitmap pixels are turned into twips, 20 a pixel, so the same matrix applies as for
            // shapes: a 10 x 5 bitmap is the rectangle 0,0 to 200,100.
            return n.bitmap ? placed(n.matrix, 0, 0, 20.0 * n.bitmap->width, 20.0 * n.bitmap->height) : Extent{};
        case K::field_box:
            // The border lies a pixel past the box.
            return n.field ? placed(n.matrix, n.field->bounds) : Extent{};
        case K::device_text: return n.field ? placed(n.field_matrix, n.field->bounds) : unknown();
        case K::backdrop: return unknown();
        default: return {};
    }
}

bool opens_filter_group(const DrawNode& n) { return n.filters || n.blend != BlendMode::normal; }
bool opens(const DrawNode& n) {
    using K = DrawNode::Kind;
    // Mask and scroll groups go on the stack too, so that closers pair up with the right opener,
    // but only filter groups get a box.
    return opens_filter_group(n) || n.kind == K::mask_begin || n.kind == K::scroll_begin;
}
bool closes(const DrawNode& n) {
    using K = DrawNode::Kind;
    return n.kind == K::group_end || n.kind == K::mask_end || n.kind == K::scroll_end;
}

// Reaches add up along the list: two filters reaching 4 and 6 along x widen each side by 10.
Extent grown(Extent e, const std::vector<Filter>& filters, double scale) {
    if (!e.known || e.empty) return e;
    double gx = 0, gy = 0;
    for (const Filter& f : filters) {
        const auto [x, y] = filter_reach(f, scale);
        gx += x;
        gy += y;
    }
    e.x0 -= gx;
    e.x1 += gx;
    e.y0 -= gy;
    e.y1 += gy;
    return e;
}

}  // namespace

void measure_filter_groups(std::vector<DrawNode>& nodes) {
    struct Open final {
        std::size_t at;
        Extent extent;
    };
    // Groups not yet closed, innermost last, each with its opener's index and the extent gathered
    // so far.
    std::vector<Open> open;
    // Nodes outside every group are not measured.
    auto add = [&](const Extent& e) {
        if (!open.empty()) open.back().extent.add(e);
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        DrawNode& n = nodes[i];
        if (closes(n)) {
            // A closer with no open group is skipped.
            if (open.empty()) continue;
            Open g = open.back();
            open.pop_back();
            DrawNode& opener = nodes[g.at];
            Extent e = g.extent;
            if (opens_filter_group(opener)) {
                if (opener.filters) e = grown(e, *opener.filters, opener.filter_scale);
                if (e.known) {
                    // A known but empty group gets a zero-size box that is still marked known.
                    opener.group_box = PixelBox{};
                    if (!e.empty) {
                        // The box is widened by kMargin and snapped outward to whole pixels: x0
                        // 10.5 and x1 20.2 give x 8 and width 23 - 8 = 15.
                        const double x0 = std::floor(e.x0 - kMargin), y0 = std::floor(e.y0 - kMargin);
                        opener.group_box = {static_cast<int>(x0), static_cast<int>(y0),
                                            static_cast<int>(std::ceil(e.x1 + kMargin) - x0),
                                            static_cast<int>(std::ceil(e.y1 + kMargin) - y0)};
                    }
                    opener.group_box_known = true;
                }
            }
            // The closed group's extent, grown or unknown, counts towards its parent's.
            add(e);
            continue;
        }
        // Each node that is not a closer is cleared first, so no box from an earlier measuring
        // survives; a group still open at the end of the list stays without one.
        n.group_box_known = false;
        if (opens(n)) {
            // A group starts from what its opener itself draws.
            open.push_back({i, own(n)});
            continue;
        }
        add(own(n));
    }
}

}  // namespace tavrin::swf
