#include "render/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace tavrin::swf {
namespace {

class CairoPainter final {
public:
    CairoPainter(cairo_t* cr, const GeometryCache& cache, const Limits& limits)
        : cr_(cr), cache_(cache), budget_(limits.max_render_segments), max_extent_(limits.max_shape_extent_px) {}

    void draw_children(const DisplayObject& parent, const Matrix& m, const ColorTransform& cx, int depth) {
        if (depth > 64) return;
        for (const auto& [d, child] : parent.children) {
            if (!child->visible || child->is_mask) continue;
            Matrix cm = m * child->matrix;
            ColorTransform ccx = cx * child->color;
            if (child->shape) draw_shape(*child->shape, cm, ccx);
            if (child->is_clip()) draw_children(*child, cm, ccx, depth + 1);
        }
    }

private:
    void draw_shape(const Shape& shape, const Matrix& m, const ColorTransform& cx) {
        auto it = cache_.find(&shape);
        if (it == cache_.end()) return;
        const ShapeGeometry& g = it->second;
        if (g.segments > budget_) {
            budget_ = 0;
            return;
        }
        budget_ -= g.segments;
        double det = m.a * m.d - m.b * m.c;
        for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
            if (!std::isfinite(v) || std::fabs(v) > 1e9) return;
        if (std::fabs(det) < 1e-12 || too_large(g, m)) return;
        cairo_save(cr_);
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
        cairo_transform(cr_, &cm);
        double px_per_unit = std::sqrt(std::fabs(det));
        for (const auto& layer : g.layers) {
            cairo_set_fill_rule(cr_, g.nonzero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            for (const auto& f : layer.fills) {
                if (!set_source(*f.style, cx)) continue;
                trace(f.commands);
                cairo_fill(cr_);
            }
            for (const auto& s : layer.strokes) stroke(s, cx, px_per_unit);
        }
        cairo_restore(cr_);
    }

    // Flattening curves costs in proportion to their size on screen, so a
    // shape blown up far beyond any screen is left out.
    bool too_large(const ShapeGeometry& g, const Matrix& m) const {
        double w = std::fabs(m.a) * (g.x_max - g.x_min) + std::fabs(m.c) * (g.y_max - g.y_min);
        double h = std::fabs(m.b) * (g.x_max - g.x_min) + std::fabs(m.d) * (g.y_max - g.y_min);
        return w > max_extent_ || h > max_extent_;
    }

    void stroke(const StrokePath& s, const ColorTransform& cx, double px_per_unit) {
        const LineStyle& l = *s.style;
        bool ok = l.fill ? set_source(*l.fill, cx) : set_color(cx.apply(l.color));
        if (!ok) return;
        // Hairlines and thin lines are drawn at least one pixel wide.
        cairo_set_line_width(cr_, std::max<double>(l.width, 1.0 / px_per_unit));
        cairo_set_line_cap(cr_, l.round_caps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr_, l.join == 1 ? CAIRO_LINE_JOIN_BEVEL
                                 : l.join == 2 ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
        cairo_set_miter_limit(cr_, l.miter_limit);
        trace(s.commands);
        cairo_stroke(cr_);
    }

    void trace(const std::vector<PathCommand>& cmds) {
        cairo_new_path(cr_);
        double px = 0, py = 0;
        for (const auto& c : cmds) {
            switch (c.op) {
                case PathCommand::Op::move: cairo_move_to(cr_, c.x, c.y); break;
                case PathCommand::Op::line: cairo_line_to(cr_, c.x, c.y); break;
                case PathCommand::Op::curve:
                    // Quadratic to cubic: control points two thirds of the way to the quadratic one.
                    cairo_curve_to(cr_, px + 2.0 / 3.0 * (c.cx - px), py + 2.0 / 3.0 * (c.cy - py),
                                   c.x + 2.0 / 3.0 * (c.cx - c.x), c.y + 2.0 / 3.0 * (c.cy - c.y), c.x, c.y);
                    break;
            }
            px = c.x;
            py = c.y;
        }
    }

    bool set_color(Rgba c) {
        if (c.a == 0) return false;
        cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
        return true;
    }

    bool set_source(const FillStyle& f, const ColorTransform& cx) {
        if (f.kind == FillKind::solid) return set_color(cx.apply(f.color));
        if (f.kind == FillKind::bitmap || f.stops.empty()) return false;
        // Gradients are defined on a square 32768 units wide around the
        // origin. The pattern works in units of half that square, because
        // pixman loses radial gradients whose radius is in the thousands.
        constexpr double kHalf = 16384.0;
        const Matrix& g = f.matrix;
        cairo_matrix_t pm;
        cairo_matrix_init(&pm, g.a * kHalf, g.b * kHalf, g.c * kHalf, g.d * kHalf, g.tx, g.ty);
        if (cairo_matrix_invert(&pm) != CAIRO_STATUS_SUCCESS) {
            return set_color(cx.apply(f.stops.back().color));
        }
        cairo_pattern_t* p = f.kind == FillKind::linear ? cairo_pattern_create_linear(-1, 0, 1, 0)
                                                        : cairo_pattern_create_radial(f.focal, 0, 0, 0, 0, 1);
        for (const auto& s : f.stops) {
            Rgba c = cx.apply(s.color);
            cairo_pattern_add_color_stop_rgba(p, s.ratio / 255.0, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
        }
        cairo_pattern_set_matrix(p, &pm);
        cairo_pattern_set_extend(p, f.spread == Spread::reflect  ? CAIRO_EXTEND_REFLECT
                                    : f.spread == Spread::repeat ? CAIRO_EXTEND_REPEAT
                                                                 : CAIRO_EXTEND_PAD);
        cairo_set_source(cr_, p);
        cairo_pattern_destroy(p);
        return true;
    }

    cairo_t* cr_;
    const GeometryCache& cache_;
    std::size_t budget_;
    double max_extent_;
};

}  // namespace

void render_stage(const Stage& stage, const GeometryCache& cache, const RenderTarget& t, const Limits& limits) {
    if (!t.pixels || t.width <= 0 || t.height <= 0 || t.stride_px < t.width) return;
    if (t.width > 32767 || t.height > 32767) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(t.pixels), CAIRO_FORMAT_ARGB32, t.width, t.height, t.stride_px * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);

    const Rect& f = stage.movie().frame_size;
    double fw = double(f.x_max) - f.x_min, fh = double(f.y_max) - f.y_min;
    if (fw > 0 && fh > 0) {
        double scale = std::max(t.width / fw, t.height / fh);
        Matrix base;
        base.a = base.d = scale;
        base.tx = (t.width - fw * scale) / 2 - f.x_min * scale;
        base.ty = (t.height - fh * scale) / 2 - f.y_min * scale;
        CairoPainter(cr, cache, limits).draw_children(stage.root(), base, ColorTransform{}, 0);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

}  // namespace tavrin::swf
