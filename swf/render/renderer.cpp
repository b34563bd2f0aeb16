#include "render/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "render/paint_math.h"
#include "render/stroke_geometry.h"

namespace tavrin::swf {
namespace {

bool usable(const Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
    return std::fabs(m.a * m.d - m.b * m.c) >= 1e-12;
}

void set_matrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(cr, &cm);
}

// A bitmap as a cairo surface, after a colour transform when there is one.
// The pixels must outlive every pattern made from the surface.
class BitmapSurface final {
public:
    BitmapSurface(const Bitmap& bm, const ColorTransform& cx) {
        if (!bm.decoded()) return;
        std::uint32_t* data = const_cast<std::uint32_t*>(bm.pixels.data());  // only read: a source
        if (!is_identity(cx)) {
            pixels_ = transformed_pixels(bm, cx);
            data = pixels_.data();
        }
        surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32,
                                                       bm.width, bm.height, bm.width * 4);
    }
    ~BitmapSurface() {
        if (surface_) cairo_surface_destroy(surface_);
    }
    BitmapSurface(const BitmapSurface&) = delete;
    BitmapSurface& operator=(const BitmapSurface&) = delete;
    cairo_surface_t* get() const { return surface_; }

private:
    std::vector<std::uint32_t> pixels_;
    cairo_surface_t* surface_ = nullptr;
};

// An open mask or filter group.
struct Group final {
    DrawNode::Kind kind = DrawNode::Kind::mask_begin;
    cairo_pattern_t* mask = nullptr;
    const std::vector<Filter>* filters = nullptr;
    double scale = 1;
};

class CairoPainter final {
public:
    CairoPainter(cairo_t* cr, int width, int height, const GeometryCache& cache, const Limits& limits,
                 std::size_t budget)
        : cr_(cr), width_(width), height_(height), cache_(cache), budget_(budget),
          max_extent_(limits.max_shape_extent_px) {}
    ~CairoPainter() {
        while (!groups_.empty()) close_group();
    }
    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;

    void draw(const DrawNode& n) {
        using K = DrawNode::Kind;
        if (n.filters) open_group({K::group_end, nullptr, n.filters, n.filter_scale});
        bool clipped = n.field && n.kind != K::field_box && clip_to_field(*n.field, n.field_matrix);
        switch (n.kind) {
            case K::shape: if (n.shape) draw_shape(*n.shape, n.matrix, n.color); break;
            case K::bitmap: if (n.bitmap) draw_bitmap(*n.bitmap, n.matrix, n.color); break;
            case K::device_text: if (n.text) draw_text(*n.text, n.matrix, n.color); break;
            case K::field_box: if (n.field) draw_field_box(*n.field, n.matrix, n.color); break;
            case K::mask_begin: open_group({K::mask_begin}); break;
            case K::mask_content:
                if (!groups_.empty() && groups_.back().kind == K::mask_begin && !groups_.back().mask) {
                    groups_.back().mask = cairo_pop_group(cr_);
                    cairo_push_group(cr_);
                }
                break;
            case K::mask_end: case K::group_end: close_group(); break;
            case K::clip: break;
        }
        if (clipped) cairo_restore(cr_);
    }
    std::size_t segments_left() const { return budget_; }

private:
    bool charge(std::size_t segments) {
        if (segments > budget_) {
            budget_ = 0;
            return false;
        }
        budget_ -= segments;
        return true;
    }

    void draw_shape(const Shape& shape, const Matrix& m, const ColorTransform& cx) {
        auto it = cache_.find(&shape);
        if (it == cache_.end()) return;
        const ShapeGeometry& g = it->second;
        if (!charge(g.segments) || !usable(m) || too_large(g.x_max - g.x_min, g.y_max - g.y_min, m)) return;
        cairo_save(cr_);
        set_matrix(cr_, m);
        double px_per_unit = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        for (const auto& layer : g.layers) {
            cairo_set_fill_rule(cr_, g.nonzero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            for (const auto& f : layer.fills) {
                if (!set_source(*f.style, cx)) continue;
                trace(f.commands, false);
                cairo_fill(cr_);
                sources_.clear();
            }
            for (const auto& s : layer.strokes) stroke(s, cx, px_per_unit);
        }
        cairo_restore(cr_);
    }

    // Flattening curves costs in proportion to their size on screen, so a
    // shape blown up far beyond any screen is left out.
    bool too_large(double w0, double h0, const Matrix& m) const {
        double w = std::fabs(m.a) * w0 + std::fabs(m.c) * h0;
        double h = std::fabs(m.b) * w0 + std::fabs(m.d) * h0;
        return w > max_extent_ || h > max_extent_;
    }

    void draw_bitmap(const Bitmap& bm, const Matrix& m, const ColorTransform& cx) {
        // A bitmap's pixel is 20 units (one pixel at the movie's scale).
        if (!bm.decoded() || !charge(4) || !usable(m) || too_large(bm.width * 20.0, bm.height * 20.0, m)) return;
        BitmapSurface surface(bm, cx);
        if (!surface.get()) return;
        cairo_save(cr_);
        set_matrix(cr_, m);
        cairo_scale(cr_, 20, 20);
        // Placed bitmaps are smoothed; their edge pixels do not fade out.
        cairo_set_source_surface(cr_, surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr_, 0, 0, bm.width, bm.height);
        cairo_fill(cr_);
        cairo_restore(cr_);
    }

    // Device text: the platform's sans face through cairo's own text, as
    // outlines, so that any size costs no more than a shape of that size.
    void draw_text(const DeviceText& t, const Matrix& m, const ColorTransform& cx) {
        if (!charge(t.utf8.size() * 8 + 1) || !usable(m) || !(t.size > 0) || too_large(t.size, t.size, m)) return;
        if (!set_color(cx.apply(t.color))) return;
        cairo_save(cr_);
        set_matrix(cr_, m);
        cairo_select_font_face(cr_, "sans-serif", t.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, t.size);
        double y = t.y;
        if (t.line >= 0) {
            cairo_font_extents_t fe;
            cairo_font_extents(cr_, &fe);
            y += t.line * (fe.ascent + fe.descent + t.leading) + fe.ascent;
        }
        cairo_text_extents_t ext;
        cairo_text_extents(cr_, t.utf8.c_str(), &ext);
        double x = t.align == Align::right ? t.x - ext.x_advance : t.align == Align::center ? t.x - ext.x_advance / 2 : t.x;
        x = std::max(x, t.left);
        cairo_new_path(cr_);
        if (t.justify_width > ext.x_advance) {
            justified_text_path(t, x, y, t.justify_width - ext.x_advance);
        } else {
            cairo_move_to(cr_, x, y);
            cairo_text_path(cr_, t.utf8.c_str());
        }
        cairo_fill(cr_);
        cairo_restore(cr_);
    }

    // The words of a justified line, each space widened by its share of `extra`.
    void justified_text_path(const DeviceText& t, double x, double y, double extra) {
        auto spaces = std::count(t.utf8.begin(), t.utf8.end(), ' ');
        double widen = spaces ? extra / static_cast<double>(spaces) : 0;
        cairo_text_extents_t ext;
        std::size_t begin = 0;
        while (true) {
            std::size_t end = std::min(t.utf8.find(' ', begin), t.utf8.size());
            std::string word = t.utf8.substr(begin, end - begin) + (end < t.utf8.size() ? " " : "");
            cairo_move_to(cr_, x, y);
            cairo_text_path(cr_, word.c_str());
            cairo_text_extents(cr_, word.c_str(), &ext);
            x += ext.x_advance + widen;
            if (end >= t.utf8.size()) break;
            begin = end + 1;
        }
    }

    // A text field shows its text only inside its box, less the gutter
    // at its sides. A box too large to be a clip on any screen clips nothing.
    bool clip_to_field(const EditText& f, const Matrix& m) {
        const Rect& b = f.bounds;
        double w = double(b.x_max) - b.x_min - 2 * kFieldGutter, h = double(b.y_max) - b.y_min;
        if (!usable(m) || too_large(std::fabs(w), std::fabs(h), m)) return false;
        cairo_save(cr_);
        cairo_matrix_t keep;
        cairo_get_matrix(cr_, &keep);
        set_matrix(cr_, m);
        cairo_new_path(cr_);
        if (w > 0) cairo_rectangle(cr_, b.x_min + kFieldGutter, b.y_min, w, h);
        cairo_set_matrix(cr_, &keep);
        cairo_clip(cr_);
        return true;
    }

    // A field with a border has a white background and a black hairline
    // round its box, both under the field's colour transform.
    void draw_field_box(const EditText& f, const Matrix& m, const ColorTransform& cx) {
        const Rect& b = f.bounds;
        double w = double(b.x_max) - b.x_min, h = double(b.y_max) - b.y_min;
        if (!charge(8) || !usable(m) || too_large(std::fabs(w), std::fabs(h), m)) return;
        cairo_save(cr_);
        set_matrix(cr_, m);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, b.x_min, b.y_min, w, h);
        if (set_color(cx.apply({255, 255, 255, 255}))) cairo_fill_preserve(cr_);
        if (set_color(cx.apply({0, 0, 0, 255}))) {
            // The hairline covers the pixels right of and below the box's
            // edges, whole: half a pixel in.
            double px = 1 / std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
            cairo_new_path(cr_);
            cairo_rectangle(cr_, b.x_min + px / 2, b.y_min + px / 2, w, h);
            cairo_set_line_width(cr_, px);
            cairo_stroke(cr_);
        }
        cairo_new_path(cr_);
        cairo_restore(cr_);
    }

    void stroke(const StrokePath& s, const ColorTransform& cx, double px_per_unit) {
        const LineStyle& l = *s.style;
        bool ok = l.fill ? set_source(*l.fill, cx) : set_color(cx.apply(l.color));
        if (!ok) return;
        // Hairlines and thin lines are drawn at least one pixel wide.
        double width = std::max<double>(l.width, 1.0 / px_per_unit);
        cairo_set_line_width(cr_, width);
        cairo_set_line_cap(cr_, l.cap == Cap::round ? CAIRO_LINE_CAP_ROUND
                                : l.cap == Cap::square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr_, l.join == 1 ? CAIRO_LINE_JOIN_BEVEL
                                 : l.join == 2 ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
        // The format's limit is the tip's distance from the corner in line
        // widths; cairo's is the miter's length over the line's width.
        cairo_set_miter_limit(cr_, 2 * l.miter_limit);
        trace(s.commands, !l.no_close);
        cairo_stroke(cr_);
        if (l.join == 2) {
            // Corners past the limit are cut off at it rather than bevelled.
            for (const auto& q : clipped_miters(s.commands, width, l.miter_limit, !l.no_close)) {
                cairo_move_to(cr_, q[0].x, q[0].y);
                for (int i = 1; i < 4; ++i) cairo_line_to(cr_, q[i].x, q[i].y);
                cairo_close_path(cr_);
            }
            cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr_);
        }
        sources_.clear();
    }

    void trace(const std::vector<PathCommand>& cmds, bool close_loops) {
        cairo_new_path(cr_);
        double px = 0, py = 0;
        std::size_t begin = 0;
        for (std::size_t i = 0; i < cmds.size(); ++i) {
            const auto& c = cmds[i];
            switch (c.op) {
                case PathCommand::Op::move: cairo_move_to(cr_, c.x, c.y); begin = i; break;
                case PathCommand::Op::line: cairo_line_to(cr_, c.x, c.y); break;
                case PathCommand::Op::curve:
                    // Quadratic to cubic: control points two thirds of the way to the quadratic one.
                    cairo_curve_to(cr_, px + 2.0 / 3.0 * (c.cx - px), py + 2.0 / 3.0 * (c.cy - py),
                                   c.x + 2.0 / 3.0 * (c.cx - c.x), c.y + 2.0 / 3.0 * (c.cy - c.y), c.x, c.y);
                    break;
            }
            px = c.x;
            py = c.y;
            bool last = i + 1 == cmds.size() || cmds[i + 1].op == PathCommand::Op::move;
            if (close_loops && last && is_loop(cmds, begin, i + 1)) cairo_close_path(cr_);
        }
    }

    bool set_color(Rgba c) {
        if (c.a == 0) return false;
        cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
        return true;
    }

    bool set_source(const FillStyle& f, const ColorTransform& cx) {
        if (f.kind == FillKind::solid) return set_color(cx.apply(f.color));
        if (f.kind == FillKind::bitmap) return set_bitmap_source(f, cx);
        if (f.stops.empty()) return false;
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
        for (const auto& s : gradient_stops(f, cx)) cairo_pattern_add_color_stop_rgba(p, s.offset, s.r, s.g, s.b, s.a);
        cairo_pattern_set_matrix(p, &pm);
        cairo_pattern_set_extend(p, f.spread == Spread::reflect  ? CAIRO_EXTEND_REFLECT
                                    : f.spread == Spread::repeat ? CAIRO_EXTEND_REPEAT
                                                                 : CAIRO_EXTEND_PAD);
        cairo_set_source(cr_, p);
        cairo_pattern_destroy(p);
        return true;
    }

    // The fill's matrix maps bitmap pixels into the shape. A clipped fill
    // repeats its edge pixels beyond the bitmap.
    bool set_bitmap_source(const FillStyle& f, const ColorTransform& cx) {
        if (!f.bitmap || !f.bitmap->decoded()) return false;
        cairo_matrix_t pm;
        cairo_matrix_init(&pm, f.matrix.a, f.matrix.b, f.matrix.c, f.matrix.d, f.matrix.tx, f.matrix.ty);
        if (cairo_matrix_invert(&pm) != CAIRO_STATUS_SUCCESS) return false;
        sources_.push_back(std::make_unique<BitmapSurface>(*f.bitmap, cx));
        cairo_pattern_t* p = cairo_pattern_create_for_surface(sources_.back()->get());
        cairo_pattern_set_matrix(p, &pm);
        cairo_pattern_set_extend(p, f.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(p, f.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        cairo_set_source(cr_, p);
        cairo_pattern_destroy(p);
        return true;
    }

    void open_group(Group g) {
        cairo_push_group(cr_);
        groups_.push_back(g);
    }

    void close_group() {
        if (groups_.empty()) return;
        Group g = groups_.back();
        groups_.pop_back();
        cairo_pattern_t* content = cairo_pop_group(cr_);
        if (g.kind == DrawNode::Kind::mask_begin) {
            cairo_set_source(cr_, content);
            if (g.mask) cairo_mask(cr_, g.mask);  // closed before its content began: nothing shows
            if (g.mask) cairo_pattern_destroy(g.mask);
        } else {
            content = apply_filters(content, *g.filters, g.scale);
            cairo_set_source(cr_, content);
            cairo_paint(cr_);
        }
        cairo_pattern_destroy(content);
    }

    cairo_pattern_t* apply_filters(cairo_pattern_t* content, const std::vector<Filter>& filters, double scale);

    cairo_t* cr_;
    int width_, height_;
    const GeometryCache& cache_;
    std::size_t budget_;
    double max_extent_;
    std::vector<Group> groups_;
    std::vector<std::unique_ptr<BitmapSurface>> sources_;  // of the fill being drawn
};

// Filters work on the group's pixels: the content is copied into an image
// of the output's size, filtered there and painted back.
cairo_pattern_t* CairoPainter::apply_filters(cairo_pattern_t* content, const std::vector<Filter>& filters,
                                             double scale) {
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cairo_t* c = cairo_create(img);
    cairo_set_source(c, content);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_flush(img);
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(img));
    if (px) {
        for (const Filter& f : filters)
            apply_shadow(px, width_, height_, cairo_image_surface_get_stride(img) / 4, f, scale);
    }
    cairo_surface_mark_dirty(img);
    cairo_pattern_t* out = cairo_pattern_create_for_surface(img);
    cairo_surface_destroy(img);
    cairo_pattern_destroy(content);
    return out;
}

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
    s_->painter = std::make_unique<CairoPainter>(s_->cr, t.width, t.height, geometry, limits, segments_left);
}

Canvas::~Canvas() {
    s_->painter.reset();
    cairo_destroy(s_->cr);
    cairo_surface_flush(s_->surface);
    cairo_surface_destroy(s_->surface);
}

void Canvas::draw(const DrawNode& node) { s_->painter->draw(node); }
void Canvas::flush() { cairo_surface_flush(s_->surface); }
std::size_t Canvas::segments_left() const { return s_->painter->segments_left(); }

}  // namespace tavrin::swf
