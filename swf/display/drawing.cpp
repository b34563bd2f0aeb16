/*
 * Turns a script's drawing calls into shape records and style sets, sharing one edge count with
 * every other drawing of the movie. Moves, edges and fill closes all work from the pen position
 * (x_, y_). Edges go through edge(), which starts a style set when an ended fill asks for one and
 * emits a style change record through select() only when the fill or line in use differs. shape()
 * builds the bounded Shape once and keeps it until a change resets it.
 */
#include "display/drawing.h"

#include <algorithm>
#include <cmath>

namespace tavrin::swf {

// Twenty twips a pixel, rounded: 1.26 px is 25.2, so 25; clamping before the cast keeps the result
// within int32.
std::int32_t drawing_twips(double px) {
    if (std::isnan(px)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(px * 20.0), -1e9, 1e9));
}

namespace {

ShapeRecord move_record(std::int32_t x, std::int32_t y) {
    ShapeRecord r;
    r.move = true;
    r.x = x;
    r.y = y;
    return r;
}

// A move that selects no style and starts no set can be overwritten, so a moveTo right after
// another moveTo leaves one record.
bool plain_move(const ShapeRecord& r) {
    return r.kind == ShapeRecord::Kind::style && r.move && !r.set_fill0 && !r.set_fill1 && !r.set_line &&
           r.style_set < 0;
}

}  // namespace

void Drawing::line_style(std::optional<LineStyle> style) {
    line_ = std::move(style);
    // The new style is added to the current set's lines by the next edge that strokes.
    line_in_set_ = false;
}

void Drawing::line_fill(FillStyle fill) {
    if (!line_) return;
    line_->fill = std::move(fill);
    line_in_set_ = false;
}

void Drawing::begin_fill(std::optional<FillStyle> fill) {
    end_fill();
    if (!fill) return;
    start_set();
    shape_.style_sets.back().fills = {std::move(*fill)};
    filling_ = true;
    start_x_ = x_;
    start_y_ = y_;
}

void Drawing::end_fill() {
    if (!filling_) return;
    close_subpath();
    filling_ = false;
    // Lines drawn from now on lie over this fill.
    need_set_ = true;
}

void Drawing::move_to(std::int32_t x, std::int32_t y) {
    close_subpath();
    x_ = start_x_ = x;
    y_ = start_y_ = y;
    if (!shape_.records.empty() && plain_move(shape_.records.back())) {
        // Replacing a move adds nothing to the counts; a new move is counted like an edge, and
        // past the limit only the pen moves.
        shape_.records.back() = move_record(x, y);
    } else if (*total_ < max_total_) {
        shape_.records.push_back(move_record(x, y));
        ++edges_;
        ++*total_;
    }
    changed();
}

void Drawing::line_to(std::int32_t x, std::int32_t y) {
    ShapeRecord r;
    r.kind = ShapeRecord::Kind::line;
    r.x = x;
    r.y = y;
    edge(r);
}

void Drawing::curve_to(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y) {
    ShapeRecord r;
    r.kind = ShapeRecord::Kind::curve;
    r.cx = cx;
    r.cy = cy;
    r.x = x;
    r.y = y;
    edge(r);
}

void Drawing::clear() {
    *total_ -= edges_;
    edges_ = set_edges_ = 0;
    shape_ = Shape{0, 4, {}, false, {StyleSet{}}, {}};
    line_.reset();
    filling_ = line_in_set_ = need_set_ = sel_fill_ = sel_line_ = false;
    x_ = y_ = start_x_ = start_y_ = 0;
    changed();
}

void Drawing::copy_from(const Drawing& other) {
    clear();
    // clear() has already returned this drawing's edges to the total, so only the other's count is
    // checked; over the limit this drawing stays empty.
    if (*total_ + other.edges_ > max_total_) return;
    shape_ = other.shape_;
    line_ = other.line_;
    filling_ = other.filling_;
    line_in_set_ = other.line_in_set_;
    need_set_ = other.need_set_;
    x_ = other.x_;
    y_ = other.y_;
    start_x_ = other.start_x_;
    start_y_ = other.start_y_;
    sel_fill_ = other.sel_fill_;
    sel_line_ = other.sel_line_;
    set_edges_ = other.set_edges_;
    edges_ = other.edges_;
    *total_ += edges_;
    changed();
}

// A set that holds no edges yet is reused rather than followed by another.
void Drawing::start_set() {
    need_set_ = false;
    line_in_set_ = false;
    sel_fill_ = sel_line_ = false;
    if (set_edges_ == 0) {
        shape_.style_sets.back() = StyleSet{};
        return;
    }
    shape_.style_sets.push_back(StyleSet{});
    ShapeRecord r = move_record(x_, y_);
    // The move opens the new set at the pen, and its style_set index points at the set just
    // pushed; the cleared selection makes the next edge select its styles again.
    r.style_set = static_cast<std::int32_t>(shape_.style_sets.size() - 1);
    shape_.records.push_back(r);
    set_edges_ = 0;
}

// The fill's outline is closed back to where its subpath began, with the
// line style of the moment; the pen stays where it was.
void Drawing::close_subpath() {
    // Nothing to close without an open fill, when the pen is already back at the subpath's start,
    // or when the limit leaves no room.
    if (!filling_ || (x_ == start_x_ && y_ == start_y_) || *total_ >= max_total_) return;
    select(true, line_.has_value());
    ShapeRecord r;
    r.kind = ShapeRecord::Kind::line;
    r.x = start_x_;
    r.y = start_y_;
    shape_.records.push_back(r);
    shape_.records.push_back(move_record(x_, y_));
    ++set_edges_;
    ++edges_;
    ++*total_;
    changed();
}

void Drawing::select(bool fill, bool line) {
    StyleSet& set = shape_.style_sets.back();
    bool new_line = line && !line_in_set_;
    if (new_line) {
        set.lines.push_back(*line_);
        line_in_set_ = true;
    }
    if (fill == sel_fill_ && line == sel_line_ && !new_line) return;
    ShapeRecord r;
    r.set_fill1 = r.set_line = true;
    r.fill1 = fill ? 1 : 0;
    // Line indices are 1-based into the set's lines and name the last one added; 0 means no
    // stroke. The fill is the set's only one, so it is 1.
    r.line = line ? static_cast<std::uint32_t>(set.lines.size()) : 0;
    shape_.records.push_back(r);
    sel_fill_ = fill;
    sel_line_ = line;
}

void Drawing::edge(ShapeRecord r) {
    // With neither fill nor line the edge only moves the pen, as moveTo would.
    if (!filling_ && !line_) {
        move_to(r.x, r.y);
        return;
    }
    // Past the limit the edge is dropped and the pen stays where it was.
    if (*total_ >= max_total_) return;
    if (need_set_) start_set();
    select(filling_, line_.has_value());
    shape_.records.push_back(r);
    x_ = r.x;
    y_ = r.y;
    ++set_edges_;
    ++edges_;
    ++*total_;
    changed();
}

std::shared_ptr<const Shape> Drawing::shape() const {
    if (snapshot_) return snapshot_;
    auto s = std::make_shared<Shape>(shape_);
    double half = 0;
    for (const auto& set : shape_.style_sets)
        for (const auto& l : set.lines) half = std::max(half, l.width / 2.0);
    bool first = true;
    std::int32_t pen_x = 0, pen_y = 0;
    auto grow = [&](std::int32_t x, std::int32_t y) {
        Rect& b = s->bounds;
        if (first) b = {x, x, y, y};
        first = false;
        b.x_min = std::min(b.x_min, x);
        b.x_max = std::max(b.x_max, x);
        b.y_min = std::min(b.y_min, y);
        b.y_max = std::max(b.y_max, y);
    };
    for (const auto& r : shape_.records) {
        if (r.kind == ShapeRecord::Kind::style) {
            if (r.move) pen_x = r.x, pen_y = r.y;
            continue;
        }
        grow(pen_x, pen_y);
        grow(r.x, r.y);
        if (r.kind == ShapeRecord::Kind::curve) grow(r.cx, r.cy);
        pen_x = r.x;
        pen_y = r.y;
    }
    if (!first) {
        // Bounds are padded by half the widest line: width 40 around an edge from (0,0) to (100,0)
        // gives x -20..120, y -20..20. Control points are counted in, so a curve's box covers its
        // whole hull.
        auto h = static_cast<std::int32_t>(half);
        s->bounds = {s->bounds.x_min - h, s->bounds.x_max + h, s->bounds.y_min - h, s->bounds.y_max + h};
    }
    snapshot_ = std::move(s);
    return snapshot_;
}

}  // namespace tavrin::swf
