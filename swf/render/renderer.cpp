#include "render/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace tavrin::swf {
namespace {

class CairoPainter final {
public:
    CairoPainter(cairo_t* cr, const GeometryCache& cache, const Limits& limits, std::size_t budget)
        : cr_(cr), cache_(cache), budget_(budget), max_extent_(limits.max_shape_extent_px) {}

    void draw(const DrawNode& n) {
        if (n.shape) draw_shape(*n.shape, n.matrix, n.color);
    }
    std::size_t segments_left() const { return budget_; }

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

bool RenderTarget::drawable() const {
    return pixels && width > 0 && height > 0 && stride_px >= width && width <= 32767 && height <= 32767;
}

struct Canvas::State final {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::unique_ptr<CairoPainter> painter;
};

Canvas::Canvas(const RenderTarget& t, const GeometryCache& geometry, const Limits& limits, bool clear,
               std::size_t segments_left)
    : s_(std::make_unique<State>()) {
    s_->surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(t.pixels),
                                                      CAIRO_FORMAT_ARGB32, t.width, t.height, t.stride_px * 4);
    s_->cr = cairo_create(s_->surface);
    if (clear) {
        cairo_set_operator(s_->cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(s_->cr);
    }
    cairo_set_operator(s_->cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(s_->cr, CAIRO_ANTIALIAS_GRAY);
    s_->painter = std::make_unique<CairoPainter>(s_->cr, geometry, limits, segments_left);
}

Canvas::~Canvas() {
    cairo_destroy(s_->cr);
    cairo_surface_flush(s_->surface);
    cairo_surface_destroy(s_->surface);
}

void Canvas::draw(const DrawNode& node) { s_->painter->draw(node); }
void Canvas::flush() { cairo_surface_flush(s_->surface); }
std::size_t Canvas::segments_left() const { return s_->painter->segments_left(); }

}  // namespace tavrin::swf
