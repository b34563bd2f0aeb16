#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "render/pen.h"
#include "render/stroke_geometry.h"

namespace tavrin::swf {
namespace {

bool usable(const Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
    return std::fabs(m.a * m.d - m.b * m.c) >= 1e-12;
}

// Output pixels per unit of a space under `m`.
double px_per_unit(const Matrix& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

// An open mask or filter group. A filter group past the budget is not
// opened: its content is drawn as it is.
struct Group final {
    DrawNode::Kind kind = DrawNode::Kind::mask_begin;
    const std::vector<Filter>* filters = nullptr;
    BlendMode blend = BlendMode::normal;
    double scale = 1;
    bool opened = true;
    bool content = false;  // a mask group past its mask, drawing what it masks
};

// Filters work on pictures: a group is drawn into a picture of the
// output's size, each filter works on the part its object's pixels reach,
// pass by pass, along each axis, and the result is laid back. That work is
// counted with the path segments, a segment for this many pixels handled
// once.
constexpr std::size_t kPixelsPerSegment = 4;

// Opening a group costs its picture's trip into the group and back; each
// filter takes its own work from what is left when the group closes.
std::size_t group_segments(std::size_t output_pixels) {
    return std::max<std::size_t>(1, 2 * output_pixels / kPixelsPerSegment);
}

// Decides what of each node is drawn, within the segment budget, and
// draws it with the pen.
class Painter final {
public:
    Painter(Pen& pen, const GeometryCache& cache, const Limits& limits, std::size_t budget, int width, int height)
        : pen_(pen), cache_(cache), budget_(budget), max_extent_(limits.max_shape_extent_px),
          output_pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)), width_(width),
          height_(height) {}
    ~Painter() {
        while (!groups_.empty()) close_group();
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void draw(const DrawNode& n) {
        using K = DrawNode::Kind;
        if (n.filters || n.blend != BlendMode::normal) open_filter_group(n);
        // A field masks by its whole glyphs, past its box too.
        bool clipped = n.field && n.kind != K::field_box && !drawing_mask() && clip_to_field(*n.field, n.field_matrix);
        switch (n.kind) {
            case K::shape:
                if (n.shape) draw_shape(*n.shape, n.matrix, n.color);
                break;
            case K::bitmap:
                if (n.bitmap) draw_bitmap(*n.bitmap, n.matrix, n.color);
                break;
            case K::device_text:
                // The platform's glyphs are not the field's own: a field of
                // device text masks by its box.
                if (n.field && drawing_mask()) mask_field_box(*n.field, n.field_matrix);
                else if (n.text) draw_text(*n.text, n.matrix, n.color);
                break;
            case K::field_box:
                if (n.field) draw_field_box(*n.field, n.matrix, n.color);
                break;
            case K::mask_begin: open_group({K::mask_begin}); break;
            case K::mask_content:
                if (!groups_.empty() && groups_.back().kind == K::mask_begin) {
                    pen_.mask_content();
                    groups_.back().content = true;
                }
                break;
            case K::mask_end:
            case K::group_end: close_group(); break;
            case K::clip: break;
            case K::scroll_begin:
                pen_.save();
                pen_.clip_to(n.matrix, 0, 0, n.scroll.width * 20, n.scroll.height * 20);
                break;
            case K::scroll_end: pen_.restore(); break;
            case K::backdrop:
                if (pen_.color(n.color.apply({0, 0, 0, 255}))) pen_.paint();
                break;
        }
        if (clipped) pen_.restore();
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

    // Flattening curves costs in proportion to their size on screen, so a
    // shape blown up far beyond any screen is left out.
    bool too_large(double w0, double h0, const Matrix& m) const {
        double w = std::fabs(m.a) * w0 + std::fabs(m.c) * h0;
        double h = std::fabs(m.b) * w0 + std::fabs(m.d) * h0;
        return w > max_extent_ || h > max_extent_;
    }

    void draw_shape(const Shape& shape, const Matrix& m, const ColorTransform& cx) {
        auto it = cache_.find(&shape);
        if (it == cache_.end()) return;
        const ShapeGeometry& g = it->second;
        if (!charge(g.segments) || !usable(m) || too_large(g.x_max - g.x_min, g.y_max - g.y_min, m)) return;
        pen_.save();
        pen_.transform(m);
        for (const auto& layer : g.layers) {
            for (const auto& f : layer.fills) {
                if (!pen_.fill_style(*f.style, cx)) continue;
                pen_.trace(f.commands, false);
                pen_.fill(g.nonzero);
            }
            // A mask is made of its fills: its lines cover nothing.
            if (!drawing_mask())
                for (const auto& s : layer.strokes) stroke(s, cx, px_per_unit(m));
        }
        pen_.restore();
    }

    bool drawing_mask() const {
        return std::any_of(groups_.begin(), groups_.end(),
                           [](const Group& g) { return g.kind == DrawNode::Kind::mask_begin && !g.content; });
    }

    void stroke(const StrokePath& s, const ColorTransform& cx, double px_per_unit) {
        const LineStyle& l = *s.style;
        bool ok = l.fill ? pen_.fill_style(*l.fill, cx) : pen_.color(cx.apply(l.color));
        if (!ok) return;
        // Hairlines and thin lines are drawn at least one pixel wide. The
        // format's miter limit is the tip's distance from the corner in line
        // widths; the pen's is the miter's length over the line's width.
        LineOptions line{std::max<double>(l.width, 1.0 / px_per_unit), l.cap, l.join, 2 * l.miter_limit};
        pen_.trace(s.commands, !l.no_close);
        pen_.stroke(line);
        if (l.join == 2) {
            // Corners past the limit are cut off at it rather than bevelled.
            for (const auto& q : clipped_miters(s.commands, line.width, l.miter_limit, !l.no_close)) pen_.quad(q);
            pen_.fill(true);
        }
    }

    void draw_bitmap(const Bitmap& bm, const Matrix& m, const ColorTransform& cx) {
        // A bitmap's pixel is 20 units (one pixel at the movie's scale).
        if (!bm.decoded() || !charge(4) || !usable(m) || too_large(bm.width * 20.0, bm.height * 20.0, m)) return;
        pen_.save();
        pen_.transform(m);
        pen_.transform(Matrix{20, 0, 0, 20, 0, 0});
        if (pen_.bitmap(bm, cx)) {
            pen_.new_path();
            pen_.rectangle(0, 0, bm.width, bm.height);
            pen_.fill(true);
        }
        pen_.restore();
    }

    // Device text: the platform's sans face, as outlines, so that any size
    // costs no more than a shape of that size.
    void draw_text(const DeviceText& t, const Matrix& m, const ColorTransform& cx) {
        if (!charge(t.utf8.size() * 8 + 1) || !usable(m) || !(t.size > 0) || too_large(t.size, t.size, m)) return;
        if (!pen_.color(cx.apply(t.color))) return;
        pen_.save();
        pen_.transform(m);
        pen_.font(t.size, t.bold, t.italic);
        double y = t.y;
        if (t.line >= 0) {
            FaceExtents fe = pen_.face_extents();
            y += t.line * (fe.ascent + fe.descent + t.leading) + fe.ascent;
        }
        double width = pen_.advance(t.utf8);
        double x = t.align == Align::right ? t.x - width : t.align == Align::center ? t.x - width / 2 : t.x;
        x = t.follows ? run_end_ : std::max(x, t.left);
        run_end_ = x + width;
        pen_.new_path();
        if (t.justify_width > width) justified_text(t, x, y, t.justify_width - width);
        else pen_.text(x, y, t.utf8);
        pen_.fill(true);
        pen_.restore();
    }

    // The words of a justified line, each space widened by its share of `extra`.
    void justified_text(const DeviceText& t, double x, double y, double extra) {
        auto spaces = std::count(t.utf8.begin(), t.utf8.end(), ' ');
        double widen = spaces ? extra / static_cast<double>(spaces) : 0;
        for (std::size_t begin = 0;;) {
            std::size_t end = std::min(t.utf8.find(' ', begin), t.utf8.size());
            std::string word = t.utf8.substr(begin, end - begin) + (end < t.utf8.size() ? " " : "");
            pen_.text(x, y, word);
            x += pen_.advance(word) + widen;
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
        pen_.save();
        pen_.clip_to(m, b.x_min + kFieldGutter, b.y_min, w, h);
        return true;
    }

    // A field's background fills its box and its border is a hairline
    // round it, both under the field's colour transform.
    void draw_field_box(const EditText& f, const Matrix& m, const ColorTransform& cx) {
        const Rect& b = f.bounds;
        double x = b.x_min, y = b.y_min, w = double(b.x_max) - b.x_min, h = double(b.y_max) - b.y_min;
        if (!charge(8) || !usable(m) || too_large(std::fabs(w), std::fabs(h), m)) return;
        const bool snapped = snap_field_box(m, x, y, w, h);
        pen_.save();
        pen_.transform(m);
        pen_.new_path();
        pen_.rectangle(x, y, w, h);
        if (f.background && pen_.color(cx.apply(f.background_color))) pen_.fill(true, true);
        if (f.border && pen_.color(cx.apply(f.border_color))) {
            pen_.new_path();
            if (snapped) {
                // Four one-pixel lines on the pixels right of and below the
                // box's edges; the right and bottom ones stop short of the
                // far corner, which stays unpainted.
                double px = 1 / m.a, py = 1 / m.d;
                pen_.rectangle(x, y, w, py);
                pen_.rectangle(x, y, px, h);
                pen_.rectangle(x + w, y, px, h);
                pen_.rectangle(x, y + h, w, py);
                pen_.fill(true);
            } else {
                // The hairline covers the pixels right of and below the
                // box's edges, whole: half a pixel in.
                double px = 1 / px_per_unit(m);
                pen_.rectangle(x + px / 2, y + px / 2, w, h);
                pen_.stroke({px, Cap::none, 2, 10});
            }
        }
        pen_.new_path();
        pen_.restore();
    }

    void mask_field_box(const EditText& f, const Matrix& m) {
        const Rect& b = f.bounds;
        const double w = double(b.x_max) - b.x_min, h = double(b.y_max) - b.y_min;
        if (!charge(4) || !usable(m) || too_large(std::fabs(w), std::fabs(h), m)) return;
        pen_.save();
        pen_.transform(m);
        pen_.new_path();
        pen_.rectangle(b.x_min, b.y_min, w, h);
        if (pen_.color({0, 0, 0, 255})) pen_.fill(true);
        pen_.restore();
    }

    // An unrotated field's box lies on whole pixels, so that its border stays
    // one sharp pixel wide: its corner and its size each round to whole
    // pixels (half a pixel rounds to even).
    static bool snap_field_box(const Matrix& m, double& x, double& y, double& w, double& h) {
        if (m.b != 0 || m.c != 0 || m.a == 0 || m.d == 0) return false;
        auto snap = [](double v, double scale, double offset) {
            return (std::rint(v * scale + offset) - offset) / scale;
        };
        w = std::rint(w * m.a) / m.a;
        h = std::rint(h * m.d) / m.d;
        x = snap(x, m.a, m.tx);
        y = snap(y, m.d, m.ty);
        return true;
    }

    void open_group(Group g, const PixelBox* box = nullptr) {
        pen_.push_group(box);
        groups_.push_back(g);
    }

    // A filter that does not fit what is left is left out; what is left
    // still serves the shapes. A group whose box is known (and that mixes
    // with nothing but plain "over") costs and covers only that box.
    void open_filter_group(const DrawNode& n) {
        const PixelBox* box = n.group_box_known && n.blend == BlendMode::normal ? &n.group_box : nullptr;
        const std::size_t cost = group_segments(box ? box_pixels(*box) : output_pixels_);
        if (cost > budget_) {
            groups_.push_back({DrawNode::Kind::group_end, nullptr, BlendMode::normal, n.filter_scale, false});
            return;
        }
        budget_ -= cost;
        open_group({DrawNode::Kind::group_end, n.filters.get(), n.blend, n.filter_scale}, box);
    }

    // The output pixels within a box.
    std::size_t box_pixels(const PixelBox& b) const {
        const long x0 = std::max(0, b.x), y0 = std::max(0, b.y);
        const long x1 = std::min<long>(width_, long{b.x} + b.width), y1 = std::min<long>(height_, long{b.y} + b.height);
        return x1 > x0 && y1 > y0 ? static_cast<std::size_t>((x1 - x0) * (y1 - y0)) : 0;
    }

    void close_group() {
        if (groups_.empty()) return;
        Group g = groups_.back();
        groups_.pop_back();
        if (!g.opened) return;
        if (g.kind == DrawNode::Kind::mask_begin) {
            pen_.pop_masked();
            return;
        }
        std::size_t pixels = budget_ > SIZE_MAX / kPixelsPerSegment ? SIZE_MAX : budget_ * kPixelsPerSegment;
        pen_.pop_filtered(g.filters, g.scale, g.blend, pixels);
        budget_ = pixels / kPixelsPerSegment;
    }

    Pen& pen_;
    const GeometryCache& cache_;
    std::size_t budget_;
    double max_extent_;
    std::size_t output_pixels_;
    int width_, height_;
    std::vector<Group> groups_;
    double run_end_ = 0;  // where the last device text run ended, for the run that follows it
};

}  // namespace

bool RenderTarget::drawable() const {
    return pixels && width > 0 && height > 0 && stride_px >= width && width <= 32767 && height <= 32767;
}

struct Canvas::State final {
    std::unique_ptr<Pen> pen;
    std::unique_ptr<Painter> painter;  // draws with the pen: goes first
};

Canvas::Canvas(const RenderTarget& t, const GeometryCache& geometry, const Limits& limits, bool clear,
               std::size_t segments_left)
    : s_(std::make_unique<State>()) {
    s_->pen = std::make_unique<Pen>(t, clear);
    s_->painter = std::make_unique<Painter>(*s_->pen, geometry, limits, segments_left, t.width, t.height);
}

Canvas::~Canvas() {
    s_->painter.reset();
    s_->pen.reset();
}

void Canvas::draw(const DrawNode& node) { s_->painter->draw(node); }
void Canvas::flush() { s_->pen->flush(); }
std::size_t Canvas::segments_left() const { return s_->painter->segments_left(); }

}  // namespace tavrin::swf
