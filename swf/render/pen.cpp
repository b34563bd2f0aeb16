#include "render/pen.h"

#include <cairo.h>

#include <algorithm>

#include "render/filters.h"
#include "render/paint_math.h"
#include "render/renderer.h"

namespace tavrin::swf {
namespace {

cairo_matrix_t cairo_matrix(const Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return cm;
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

}  // namespace

struct Pen::State final {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int width = 0, height = 0;
    std::vector<cairo_pattern_t*> masks;    // of the open groups, innermost last
    std::vector<bool> boxed;                // with them: the group was opened within a box
    std::unique_ptr<BitmapSurface> source;  // the bitmap being painted, if any

    // Sets a pattern as the source, keeping the bitmap it paints (if any)
    // alive until the next source.
    void use(cairo_pattern_t* p, std::unique_ptr<BitmapSurface> bitmap = nullptr) {
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        source = std::move(bitmap);
    }
};

Pen::Pen(const RenderTarget& t, bool clear) : s_(std::make_unique<State>()) {
    s_->width = t.width;
    s_->height = t.height;
    s_->surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(t.pixels), CAIRO_FORMAT_ARGB32,
                                                      t.width, t.height, t.stride_px * 4);
    s_->cr = cairo_create(s_->surface);
    if (clear) {
        cairo_set_operator(s_->cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(s_->cr);
    }
    cairo_set_operator(s_->cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(s_->cr, CAIRO_ANTIALIAS_GRAY);
}

Pen::~Pen() {
    for (auto* m : s_->masks)
        if (m) cairo_pattern_destroy(m);
    cairo_destroy(s_->cr);
    s_->source.reset();
    cairo_surface_flush(s_->surface);
    cairo_surface_destroy(s_->surface);
}

void Pen::save() { cairo_save(s_->cr); }
void Pen::restore() { cairo_restore(s_->cr); }
void Pen::flush() { cairo_surface_flush(s_->surface); }

void Pen::transform(const Matrix& m) {
    cairo_matrix_t cm = cairo_matrix(m);
    cairo_transform(s_->cr, &cm);
}

void Pen::trace(const std::vector<PathCommand>& cmds, bool close_loops) {
    cairo_t* cr = s_->cr;
    cairo_new_path(cr);
    double px = 0, py = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < cmds.size(); ++i) {
        const auto& c = cmds[i];
        switch (c.op) {
            case PathCommand::Op::move:
                cairo_move_to(cr, c.x, c.y);
                begin = i;
                break;
            case PathCommand::Op::line: cairo_line_to(cr, c.x, c.y); break;
            case PathCommand::Op::curve:
                // Quadratic to cubic: control points two thirds of the way to the quadratic one.
                cairo_curve_to(cr, px + 2.0 / 3.0 * (c.cx - px), py + 2.0 / 3.0 * (c.cy - py),
                               c.x + 2.0 / 3.0 * (c.cx - c.x), c.y + 2.0 / 3.0 * (c.cy - c.y), c.x, c.y);
                break;
        }
        px = c.x;
        py = c.y;
        bool last = i + 1 == cmds.size() || cmds[i + 1].op == PathCommand::Op::move;
        if (close_loops && last && is_loop(cmds, begin, i + 1)) cairo_close_path(cr);
    }
}

void Pen::new_path() { cairo_new_path(s_->cr); }
void Pen::rectangle(double x, double y, double w, double h) { cairo_rectangle(s_->cr, x, y, w, h); }

void Pen::quad(const std::array<Point2, 4>& q) {
    cairo_move_to(s_->cr, q[0].x, q[0].y);
    for (int i = 1; i < 4; ++i) cairo_line_to(s_->cr, q[i].x, q[i].y);
    cairo_close_path(s_->cr);
}

bool Pen::color(Rgba c) {
    if (c.a == 0) return false;
    s_->use(cairo_pattern_create_rgba(c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0));
    return true;
}

bool Pen::fill_style(const FillStyle& f, const ColorTransform& cx) {
    if (f.kind == FillKind::solid) return color(cx.apply(f.color));
    if (f.kind == FillKind::bitmap) {
        // The fill's matrix maps bitmap pixels into the shape. A clipped fill
        // repeats its edge pixels beyond the bitmap.
        if (!f.bitmap || !f.bitmap->decoded()) return false;
        cairo_matrix_t pm = cairo_matrix(f.matrix);
        if (cairo_matrix_invert(&pm) != CAIRO_STATUS_SUCCESS) return false;
        auto surface = std::make_unique<BitmapSurface>(*f.bitmap, cx);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(surface->get());
        cairo_pattern_set_matrix(p, &pm);
        cairo_pattern_set_extend(p, f.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(p, f.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        s_->use(p, std::move(surface));
        return true;
    }
    if (f.stops.empty()) return false;
    // Gradients are defined on a square 32768 units wide around the
    // origin. The pattern works in units of half that square, because
    // pixman loses radial gradients whose radius is in the thousands.
    constexpr double kHalf = 16384.0;
    const Matrix& g = f.matrix;
    cairo_matrix_t pm;
    cairo_matrix_init(&pm, g.a * kHalf, g.b * kHalf, g.c * kHalf, g.d * kHalf, g.tx, g.ty);
    if (cairo_matrix_invert(&pm) != CAIRO_STATUS_SUCCESS) return color(cx.apply(f.stops.back().color));
    // A focal point stops at 0.98 of the radius: nearer the edge the
    // gradient would crowd into ever thinner rings.
    cairo_pattern_t* p = f.kind == FillKind::linear
                             ? cairo_pattern_create_linear(-1, 0, 1, 0)
                             : cairo_pattern_create_radial(std::clamp(f.focal, -0.98, 0.98), 0, 0, 0, 0, 1);
    for (const auto& s : gradient_stops(f, cx)) {
        // A gradient's colours are cut down to whole levels, not rounded:
        // half a level (of the premultiplied value) off each channel turns
        // the drawing library's rounding into that. A channel at 0 stays
        // there, so next to it the cut is less than half a level.
        const double down = s.a > 0 ? 0.5 / (255.0 * s.a) : 0;
        auto cut = [down](double c) { return std::max(0.0, c - down); };
        cairo_pattern_add_color_stop_rgba(p, s.offset, cut(s.r), cut(s.g), cut(s.b), s.a);
    }
    cairo_pattern_set_matrix(p, &pm);
    cairo_pattern_set_extend(p, f.spread == Spread::reflect  ? CAIRO_EXTEND_REFLECT
                                : f.spread == Spread::repeat ? CAIRO_EXTEND_REPEAT
                                                             : CAIRO_EXTEND_PAD);
    s_->use(p);
    return true;
}

bool Pen::bitmap(const Bitmap& bm, const ColorTransform& cx) {
    auto surface = std::make_unique<BitmapSurface>(bm, cx);
    if (!surface->get()) return false;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(surface->get());
    cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    s_->use(p, std::move(surface));
    return true;
}

void Pen::fill(bool nonzero, bool keep_path) {
    cairo_set_fill_rule(s_->cr, nonzero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (keep_path) cairo_fill_preserve(s_->cr);
    else cairo_fill(s_->cr);
}

void Pen::stroke(const LineOptions& l) {
    cairo_t* cr = s_->cr;
    cairo_set_line_width(cr, l.width);
    cairo_set_line_cap(cr, l.cap == Cap::round    ? CAIRO_LINE_CAP_ROUND
                           : l.cap == Cap::square ? CAIRO_LINE_CAP_SQUARE
                                                  : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, l.join == 1   ? CAIRO_LINE_JOIN_BEVEL
                            : l.join == 2 ? CAIRO_LINE_JOIN_MITER
                                          : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, l.miter_ratio);
    cairo_stroke(cr);
}

void Pen::clip_to(const Matrix& m, double x, double y, double w, double h) {
    cairo_matrix_t keep;
    cairo_get_matrix(s_->cr, &keep);
    transform(m);
    cairo_new_path(s_->cr);
    if (w > 0) cairo_rectangle(s_->cr, x, y, w, h);
    cairo_set_matrix(s_->cr, &keep);
    cairo_clip(s_->cr);
}

void Pen::font(double size, bool bold, bool italic) {
    cairo_select_font_face(s_->cr, "sans-serif", italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(s_->cr, size);
}

FaceExtents Pen::face_extents() {
    cairo_font_extents_t fe;
    cairo_font_extents(s_->cr, &fe);
    return {fe.ascent, fe.descent};
}

double Pen::advance(const std::string& utf8) {
    cairo_text_extents_t ext;
    cairo_text_extents(s_->cr, utf8.c_str(), &ext);
    return ext.x_advance;
}

void Pen::text(double x, double y, const std::string& utf8) {
    cairo_move_to(s_->cr, x, y);
    cairo_text_path(s_->cr, utf8.c_str());
}

void Pen::paint() { cairo_paint(s_->cr); }

void Pen::push_group(const PixelBox* box) {
    if (box) {
        // The group's picture is only as large as the clip.
        cairo_save(s_->cr);
        cairo_matrix_t m;
        cairo_get_matrix(s_->cr, &m);
        cairo_identity_matrix(s_->cr);
        cairo_new_path(s_->cr);
        cairo_rectangle(s_->cr, box->x, box->y, std::max(0, box->width), std::max(0, box->height));
        cairo_clip(s_->cr);
        cairo_set_matrix(s_->cr, &m);
    }
    cairo_push_group(s_->cr);
    s_->masks.push_back(nullptr);
    s_->boxed.push_back(box != nullptr);
}

// Ends the clip a boxed group was opened with, once the group is laid.
void Pen::unbox() {
    if (s_->boxed.empty()) return;
    if (s_->boxed.back()) cairo_restore(s_->cr);
    s_->boxed.pop_back();
}

void Pen::mask_content() {
    if (s_->masks.empty() || s_->masks.back()) return;
    s_->masks.back() = cairo_pop_group(s_->cr);
    cairo_push_group(s_->cr);
}

void Pen::pop_masked() {
    if (s_->masks.empty()) return;
    cairo_pattern_t* mask = s_->masks.back();
    s_->masks.pop_back();
    cairo_pattern_t* content = cairo_pop_group(s_->cr);
    cairo_set_source(s_->cr, content);
    if (mask) cairo_mask(s_->cr, mask);  // closed before its content began: nothing shows
    if (mask) cairo_pattern_destroy(mask);
    cairo_pattern_destroy(content);
    unbox();
}

namespace {

// The separable modes the drawing library has; the others are done by hand.
cairo_operator_t blend_operator(BlendMode mode) {
    switch (mode) {
        case BlendMode::multiply: return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::screen: return CAIRO_OPERATOR_SCREEN;
        case BlendMode::lighten: return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::darken: return CAIRO_OPERATOR_DARKEN;
        case BlendMode::difference: return CAIRO_OPERATOR_DIFFERENCE;
        case BlendMode::add: return CAIRO_OPERATOR_ADD;
        case BlendMode::overlay: return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::hardlight: return CAIRO_OPERATOR_HARD_LIGHT;
        // Alpha and erase keep or remove what is under the object by its
        // alpha, in the layer it is drawn into.
        case BlendMode::alpha: return CAIRO_OPERATOR_DEST_IN;
        case BlendMode::erase: return CAIRO_OPERATOR_DEST_OUT;
        default: return CAIRO_OPERATOR_OVER;
    }
}

// Inverts what is under the source's coverage: white laid by difference.
void invert_under(cairo_t* cr, cairo_pattern_t* coverage) {
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_mask(cr, coverage);
}

// Lays `content` onto the current target in `mode`. Subtract is the
// inverse of adding to the inverse: 1 - ((1 - d) + s) = d - s, kept at 0.
// Alpha keeps what is under the object by its alpha within the box its
// pixels cover (`box`), and leaves the rest of the layer alone.
void lay(cairo_t* cr, cairo_pattern_t* content, BlendMode mode, const std::array<int, 4>& box) {
    if (mode == BlendMode::invert || mode == BlendMode::subtract) {
        invert_under(cr, content);
        if (mode == BlendMode::subtract) {
            cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
            cairo_set_source(cr, content);
            cairo_paint(cr);
            invert_under(cr, content);
        }
    } else {
        cairo_save(cr);
        if (mode == BlendMode::alpha) {
            cairo_rectangle(cr, box[0], box[1], box[2], box[3]);
            cairo_clip(cr);
        }
        cairo_set_operator(cr, blend_operator(mode));
        cairo_set_source(cr, content);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

}  // namespace

// Filters work on the group's own pixels, in place: its picture covers the
// box it was opened with (or the output), and the filters stay within it.
void Pen::pop_filtered(const std::vector<Filter>* filters, double scale, BlendMode blend, std::size_t& budget) {
    if (s_->masks.empty()) return;
    s_->masks.pop_back();
    cairo_pattern_t* content = cairo_pop_group(s_->cr);
    const bool filtered = filters && !filters->empty();
    cairo_surface_t* img = nullptr;
    std::array<int, 4> box{};
    if ((filtered || blend == BlendMode::alpha) && cairo_pattern_get_surface(content, &img) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(img) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(img) == CAIRO_FORMAT_ARGB32) {
        cairo_surface_flush(img);
        auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(img));
        const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
        const int stride_px = cairo_image_surface_get_stride(img) / 4;
        if (px && filtered)
            for (const Filter& f : *filters) apply_filter(px, w, h, stride_px, f, scale, budget);
        if (px && blend == BlendMode::alpha) {
            // The box is in the group's pixels; the group starts where its
            // device offset says.
            double dx = 0, dy = 0;
            cairo_surface_get_device_offset(img, &dx, &dy);
            box = opaque_box(px, w, h, stride_px);
            box[0] -= static_cast<int>(dx);
            box[1] -= static_cast<int>(dy);
        }
        cairo_surface_mark_dirty(img);
    }
    lay(s_->cr, content, blend, box);
    cairo_pattern_destroy(content);
    unbox();
}

}  // namespace tavrin::swf
