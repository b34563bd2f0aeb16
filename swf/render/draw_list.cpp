#include "render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/group_box.h"

namespace tavrin::swf {
namespace {

// Deeper nesting than this is not drawn (the loader already refuses most).
constexpr int kMaxDrawnLevel = 64;
// Each open mask or filter holds two pictures of the output's size while
// it is drawn; past this many open at once, masks are dropped (what they
// mask is drawn unmasked) and filters are not drawn.
constexpr int kMaxGroups = 6;

bool same_bits(const double* a, const double* b, std::size_t n) { return std::memcmp(a, b, n * sizeof(double)) == 0; }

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

// A glyph is black; this colour transform paints it in the text's colour.
ColorTransform tint(Rgba c) { return {0, 0, 0, 0, double(c.r), double(c.g), double(c.b), double(c.a)}; }

// Everything drawn into a mask counts by its coverage alone.
const ColorTransform kOpaque{1, 1, 1, 0, 0, 0, 0, 255};

class Flattener final {
public:
    Flattener(const Movie& movie, double stage_scale, std::vector<DrawNode>& out)
        : movie_(movie), stage_scale_(stage_scale), out_(out) {}

    void root(const DisplayObject& root, const Matrix& base, const ColorTransform& cx = {}) {
        DrawNode n;
        n.matrix = base;
        n.color = cx;
        if (root.drawing && !root.drawing->empty()) drawing(root, n, 0);
        children(root, base, cx, 0);
    }

    void children(const DisplayObject& parent, const Matrix& m, const ColorTransform& cx, int level) {
        if (level > kMaxDrawnLevel) return;
        std::vector<int> masks;  // clip depths of the open masks, innermost last
        for (const auto& [depth, child] : parent.children) {
            while (!masks.empty() && depth > masks.back()) close(Kind::mask_end, level, masks);
            if (!child->visible) continue;
            if (!child->is_mask) {
                object(*child, m, cx, level);
                continue;
            }
            if (child->clip_depth <= depth || groups_ >= kMaxGroups) continue;
            open(Kind::mask_begin, level);
            object(*child, m, kOpaque * cx, level);
            push(marker(Kind::mask_content, level));
            masks.push_back(child->clip_depth);
        }
        while (!masks.empty()) close(Kind::mask_end, level, masks);
    }

    // A blend mode that mixes with the stage itself sees its background colour.
    bool mixes_with_stage() const { return mixes_with_stage_; }

private:
    using Kind = DrawNode::Kind;

    DrawNode marker(Kind k, int level) const {
        DrawNode n;
        n.kind = k;
        n.level = level;
        return n;
    }
    void push(DrawNode n) {
        n.nested = groups_ > 0;
        out_.push_back(std::move(n));
    }
    void open(Kind k, int level) { open_node(marker(k, level)); }
    void open_node(DrawNode n) {
        push(std::move(n));
        ++groups_;
    }
    void close(Kind k, int level, std::vector<int>& masks) {
        push(marker(k, level));
        --groups_;
        masks.pop_back();
    }

    // A clip masked by script (setMask) is drawn inside a mask group that
    // holds its mask, placed where the mask stands; the mask itself is
    // drawn only there.
    void object(const DisplayObject& obj, const Matrix& m, const ColorTransform& cx, int level) {
        if (in_script_mask_ == 0 && !obj.masking.expired()) return;
        auto mask = in_script_mask_ == 0 ? obj.script_mask.lock() : nullptr;
        const bool masked = mask && groups_ < kMaxGroups;
        if (masked) {
            open(Kind::mask_begin, level);
            ++in_script_mask_;
            placed(*mask, parent_matrix(*mask), kOpaque, level);
            --in_script_mask_;
            push(marker(Kind::mask_content, level));
        }
        placed(obj, m, cx, level);
        if (masked) {
            push(marker(Kind::mask_end, level));
            --groups_;
        }
    }

    // Where a clip's parent puts it on the output.
    Matrix parent_matrix(const DisplayObject& d) const {
        Matrix m;
        int guard = 0;
        for (const DisplayObject* p = d.parent; p && p->parent && guard < kMaxDrawnLevel; p = p->parent, ++guard)
            m = p->matrix * m;
        return base_ * m;
    }

    // A clip kept as a bitmap is drawn into a picture laid at whole output
    // pixels: its content moves with it, so an edge half a pixel in lands
    // on the next whole one.
    static void snap_to_pixels(Matrix& m) {
        m.tx = std::floor(m.tx + 0.5);
        m.ty = std::floor(m.ty + 0.5);
    }

    void placed(const DisplayObject& obj, const Matrix& m, const ColorTransform& cx, int level) {
        DrawNode n;
        n.kind = obj.shape ? Kind::shape : obj.bitmap ? Kind::bitmap : Kind::clip;
        n.level = level;
        n.shape = obj.shape.get();
        n.bitmap = obj.bitmap.get();
        n.bitmap_version = obj.bitmap ? obj.bitmap->version : 0;
        n.local = obj.matrix;
        n.local_color = obj.color;
        n.matrix = m * obj.matrix;
        n.color = cx * obj.color;
        n.cached = obj.cache_as_bitmap;
        if (n.cached) snap_to_pixels(n.matrix);
        // A scroll rectangle shows its part of the clip at the clip's origin;
        // a clip drawn as a setMask mask is moved by it but not cut.
        const bool scrolled = obj.scroll_rect && obj.is_clip() && groups_ < kMaxGroups && in_script_mask_ == 0;
        if (scrolled) {
            DrawNode clip = marker(Kind::scroll_begin, level);
            clip.local = obj.matrix;
            clip.matrix = n.matrix;
            clip.scroll = *obj.scroll_rect;
            open_node(clip);
        }
        if (obj.scroll_rect && obj.is_clip()) {
            const Matrix shift{1, 0, 0, 1, -obj.scroll_rect->x * 20, -obj.scroll_rect->y * 20};
            n.local = obj.matrix * shift;
            n.matrix = m * n.local;
            if (n.cached) snap_to_pixels(n.matrix);
        }
        // Alpha and erase work on a layer a parent opened; without one
        // there is nothing for them to cut and nothing is drawn.
        const bool on_parent = obj.blend == BlendMode::alpha || obj.blend == BlendMode::erase;
        if (on_parent && layers_ == 0) return;
        const BlendMode blend = obj.blend;
        bool filtered = (!obj.filters.empty() || blend != BlendMode::normal) && groups_ < kMaxGroups;
        if (filtered) {
            if (!obj.filters.empty()) n.filters = std::make_shared<const std::vector<Filter>>(obj.filters);
            n.filter_scale = stage_scale_;
            n.blend = blend;
        }
        push(n);
        const bool layer = filtered && blend != BlendMode::normal;
        if (filtered) ++groups_;
        if (layer) ++layers_;
        if (obj.drawing && !obj.drawing->empty()) drawing(obj, n, level + 1);
        if (obj.is_clip()) children(obj, n.matrix, n.color, level + 1);
        if (layer) --layers_;
        if (layer && layers_ == 0 && blend != BlendMode::layer) mixes_with_stage_ = true;
        if (obj.static_text) text(layout_static_text(*obj.static_text, movie_), n, m, cx, level);
        if (obj.edit_text) {
            n.field_keep = obj.edit_text;
            text(layout_edit_text(*obj.edit_text, obj.text, movie_), n, m, cx, level);
        }
        // The group's end is inside it: a picture kept there would lack
        // the group, which is only painted when it closes.
        if (filtered) {
            push(marker(Kind::group_end, level));
            --groups_;
        }
        if (scrolled) {
            push(marker(Kind::scroll_end, level));
            --groups_;
        }
    }

    // What scripts drew into a clip lies under its children, placed as one.
    void drawing(const DisplayObject& obj, const DrawNode& clip, int level) {
        DrawNode n;
        n.kind = Kind::shape;
        n.level = level;
        n.drawing = obj.drawing->shape();
        n.shape = n.drawing.get();
        n.matrix = clip.matrix;
        n.color = clip.color;
        push(std::move(n));
    }

    // Glyphs are shapes at the text's level, their own placement composed
    // into the text's local one; device text runs keep the text's placement.
    void text(const TextLayout& layout, DrawNode owner, const Matrix& m, const ColorTransform& cx, int level) {
        owner.filters = nullptr;
        owner.blend = BlendMode::normal;
        owner.field = layout.field;
        owner.field_local = owner.local;
        owner.field_matrix = owner.matrix;
        if (layout.field && (layout.field->border || layout.field->background)) {
            DrawNode n = owner;
            n.kind = Kind::field_box;
            push(n);
        }
        for (const auto& g : layout.glyphs) {
            DrawNode n = owner;
            n.kind = Kind::shape;
            n.level = level;
            n.shape = g.glyph;
            n.local = owner.local * g.matrix;
            n.local_color = owner.local_color * tint(g.color);
            n.matrix = m * n.local;
            n.color = cx * n.local_color;
            push(n);
        }
        for (const auto& t : layout.device) {
            DrawNode n = owner;
            n.kind = Kind::device_text;
            n.text = std::make_shared<const DeviceText>(t);
            push(n);
        }
    }

    const Movie& movie_;
    double stage_scale_;
    std::vector<DrawNode>& out_;
    int groups_ = 0;
    int layers_ = 0;  // open groups with a blend mode: what alpha and erase work on
    bool mixes_with_stage_ = false;
    int in_script_mask_ = 0;  // drawing a setMask mask: no masks of its own
    Matrix base_;

public:
    void set_base(const Matrix& base) { base_ = base; }
};

}  // namespace

bool same_node(const DrawNode& a, const DrawNode& b) {
    if (a.kind != b.kind || a.level != b.level || a.shape != b.shape || a.bitmap != b.bitmap ||
        a.bitmap_version != b.bitmap_version || a.nested != b.nested || a.blend != b.blend || a.cached != b.cached ||
        !(a.scroll == b.scroll) || !same_matrix(a.local, b.local) || !same_color(a.local_color, b.local_color))
        return false;
    if ((a.filters != nullptr) != (b.filters != nullptr) || (a.filters && *a.filters != *b.filters)) return false;
    if (a.field != b.field || (a.field && !same_matrix(a.field_local, b.field_local))) return false;
    return !a.text || !b.text ? a.text == b.text : *a.text == *b.text;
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
    // The stage transform maps twips to output pixels; filters are in stage pixels.
    Flattener flat(stage.movie(), 20 * std::sqrt(std::fabs(base.a * base.d - base.b * base.c)), out);
    flat.set_base(base);
    flat.root(stage.root(), base);
    measure_filter_groups(out);
    if (flat.mixes_with_stage()) {
        DrawNode bg;
        bg.kind = DrawNode::Kind::backdrop;
        const Rgba c = stage.movie().background;
        bg.local_color = bg.color = {0, 0, 0, 0, double(c.r), double(c.g), double(c.b), 255};
        out.insert(out.begin(), bg);
    }
    return out;
}

std::vector<DrawNode> flatten_object(const Stage& stage, const DisplayObject& obj, const Matrix& base,
                                     const ColorTransform& cx) {
    std::vector<DrawNode> out;
    Flattener flat(stage.movie(), 20 * std::sqrt(std::fabs(base.a * base.d - base.b * base.c)), out);
    flat.set_base(base);
    flat.root(obj, base, cx);
    measure_filter_groups(out);
    return out;
}

}  // namespace tavrin::swf
