/*
 * Records a shape as a list of operations and encodes it as a DefineShape, DefineShape2, 3 or 4
 * tag, or as bare glyph records. Style calls append fills and lines to the last style set and
 * return 1-based indices, since index 0 selects no style. Drawing calls round coordinates to
 * integers, keep a pen position, store each edge as a delta and widen the bounds by half the
 * widest line added so far. So line styles must be added before the edges they pad. finish()
 * writes the first style set up front and any later set inline, where new_styles() placed it.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/swf_writer.h"

namespace tavrin::swf::writer {
namespace {
// Rounds to the nearest integer with no scaling, so inputs are taken as already being in the
// shape's units.
std::int32_t twips(double v) { return static_cast<std::int32_t>(std::lround(v)); }
// Bits needed for a style index from 0 to n, the smallest b with 2^b > n: n = 0 gives 0, n = 1
// gives 1, n = 3 gives 2 and n = 4 gives 3.
unsigned index_bits(std::size_t n) {
    unsigned b = 0;
    while ((std::size_t{1} << b) <= n) ++b;
    return b;
}
}  // namespace

ShapeWriter::ShapeWriter(std::uint16_t id, int version) : id_(id), version_(version) {}

int ShapeWriter::add_fill(const FillStyle& f) {
    sets_.back().fills.push_back(f);
    return static_cast<int>(sets_.back().fills.size());
}

int ShapeWriter::add_line(const LineStyle& l) {
    sets_.back().lines.push_back(l);
    // Only edges drawn after this get the wider padding; edges already drawn keep their bounds.
    max_line_ = std::max<double>(max_line_, l.width);
    return static_cast<int>(sets_.back().lines.size());
}

// Starts an empty set and records where it begins; indices returned by add_fill and add_line after
// this refer to the new set.
void ShapeWriter::new_styles() {
    sets_.emplace_back();
    Op op{Op::Kind::style};
    op.new_set = static_cast<int>(sets_.size() - 1);
    ops_.push_back(op);
}

// Assigning plain values sets all three optionals, so every call writes fill0, fill1 and line;
// passing 0 clears that slot.
void ShapeWriter::styles(std::uint32_t fill0, std::uint32_t fill1, std::uint32_t line) {
    Op op{Op::Kind::style};
    op.fill0 = fill0;
    op.fill1 = fill1;
    op.line = line;
    ops_.push_back(op);
}

void ShapeWriter::grow(double x, double y, double pad) {
    bounds_.x_min = std::min(bounds_.x_min, twips(x - pad));
    bounds_.x_max = std::max(bounds_.x_max, twips(x + pad));
    bounds_.y_min = std::min(bounds_.y_min, twips(y - pad));
    bounds_.y_max = std::max(bounds_.y_max, twips(y + pad));
}

// Only moves the pen; bounds grow when an edge is drawn, so a move with no edge after it leaves
// them unchanged.
void ShapeWriter::move_to(double x, double y) {
    Op op{Op::Kind::style};
    op.move = true;
    op.x = pen_x_ = twips(x);
    op.y = pen_y_ = twips(y);
    ops_.push_back(op);
}

void ShapeWriter::line_to(double x, double y) {
    Op op{Op::Kind::line};
    op.x = twips(x) - pen_x_;
    op.y = twips(y) - pen_y_;
    grow(pen_x_, pen_y_, max_line_ / 2);
    pen_x_ = twips(x);
    pen_y_ = twips(y);
    grow(pen_x_, pen_y_, max_line_ / 2);
    ops_.push_back(op);
}

void ShapeWriter::curve_to(double cx, double cy, double x, double y) {
    Op op{Op::Kind::curve};
    // The control delta is taken from the pen and the anchor delta from the rounded control point,
    // so the two deltas sum exactly to twips(x) - pen_x_. Adding the control point to the bounds
    // covers the whole curve, which stays inside the triangle of its three points.
    op.cx = twips(cx) - pen_x_;
    op.cy = twips(cy) - pen_y_;
    op.x = twips(x) - twips(cx);
    op.y = twips(y) - twips(cy);
    grow(pen_x_, pen_y_, max_line_ / 2);
    grow(cx, cy, max_line_ / 2);
    pen_x_ = twips(x);
    pen_y_ = twips(y);
    grow(pen_x_, pen_y_, max_line_ / 2);
    ops_.push_back(op);
}

void ShapeWriter::circle(double cx, double cy, double r, bool clockwise) {
    // Eight 45-degree quadratic arcs; the control point sits at r / cos(22.5°).
    const double step = std::numbers::pi / 4 * (clockwise ? 1 : -1);
    // The tangents at both ends of a 45-degree arc meet on the mid angle at r / cos(22.5°) from
    // the centre; for r = 100 the control point lies about 108.24 out.
    const double rc = r / std::cos(std::numbers::pi / 8);
    // Starts at the top of the circle; with y pointing down, a positive step runs clockwise.
    double a = -std::numbers::pi / 2;
    move_to(cx + r * std::cos(a), cy + r * std::sin(a));
    for (int i = 0; i < 8; ++i) {
        double mid = a + step / 2, end = a + step;
        curve_to(cx + rc * std::cos(mid), cy + rc * std::sin(mid), cx + r * std::cos(end), cy + r * std::sin(end));
        a = end;
    }
}

// Closes the outline with an edge back to the first point; an empty list draws nothing.
void ShapeWriter::polygon(const std::vector<std::pair<double, double>>& pts) {
    if (pts.empty()) return;
    move_to(pts[0].first, pts[0].second);
    for (std::size_t i = 1; i < pts.size(); ++i) line_to(pts[i].first, pts[i].second);
    line_to(pts[0].first, pts[0].second);
}

// Colours are RGBA from DefineShape3 on and RGB before. Bitmap fills use type 0x40, with bit 0 set
// for a clipped bitmap and bit 1 for an unsmoothed one, so 0x40 alone is a repeating, smoothed
// bitmap.
void ShapeWriter::write_fill(BitWriter& w, const FillStyle& f) const {
    auto color = [&](Rgba c) {
        if (version_ >= 3) w.rgba(c);
        else w.rgb(c);
    };
    switch (f.kind) {
        case FillKind::solid:
            w.u8(0x00);
            color(f.color);
            return;
        case FillKind::linear: w.u8(0x10); break;
        case FillKind::radial: w.u8(0x12); break;
        case FillKind::focal: w.u8(0x13); break;
        case FillKind::bitmap:
            w.u8(static_cast<std::uint8_t>(0x40 | (f.repeat ? 0 : 1) | (f.smooth ? 0 : 2)));
            w.u16(f.bitmap_id);
            w.matrix(f.matrix);
            return;
    }
    // Gradient layout: matrix, then one byte holding spread (2 bits), interpolation (2 bits) and
    // stop count (4 bits), then a ratio and a colour per stop.
    w.matrix(f.matrix);
    w.ubits(static_cast<std::uint32_t>(f.spread), 2);
    w.ubits(f.linear_rgb ? 1 : 0, 2);
    w.ubits(static_cast<std::uint32_t>(f.stops.size()), 4);
    for (const auto& s : f.stops) {
        w.u8(s.ratio);
        color(s.color);
    }
    // The focal point is a signed 8.8 value, so 0.5 becomes 128.
    if (f.kind == FillKind::focal)
        w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(f.focal * 256))));
}

void ShapeWriter::write_styles(BitWriter& w, const StyleSet& s) const {
    // Counts below 255 take one byte; otherwise 0xFF is followed by the 16-bit count.
    auto count = [&](std::size_t n) {
        if (n < 0xFF) w.u8(static_cast<std::uint8_t>(n));
        else {
            w.u8(0xFF);
            w.u16(static_cast<std::uint16_t>(n));
        }
    };
    count(s.fills.size());
    for (const auto& f : s.fills) write_fill(w, f);
    count(s.lines.size());
    for (const auto& l : s.lines) {
        w.u16(l.width);
        // From DefineShape4 a line style holds start cap, join, nine zero bits (fill, scaling and
        // hinting flags, then reserved bits), the close flag and end cap. The same cap goes to
        // both ends, and a miter limit in 8.8 follows only for join 2.
        if (version_ >= 4) {
            w.ubits(static_cast<std::uint32_t>(l.cap), 2);
            w.ubits(l.join, 2);
            w.ubits(0, 8);
            w.ubits(0, 1);
            w.ubits(l.no_close ? 1 : 0, 1);
            w.ubits(static_cast<std::uint32_t>(l.cap), 2);
            if (l.join == 2) w.u16(static_cast<std::uint16_t>(std::lround(l.miter_limit * 256)));
            w.rgba(l.color);
        } else if (version_ >= 3) {
            w.rgba(l.color);
        } else {
            w.rgb(l.color);
        }
    }
}

std::vector<std::uint8_t> ShapeWriter::finish() const {
    BitWriter w;
    w.u16(id_);
    // Bounds that never grew (x_min still above x_max) are written as an all-zero rectangle.
    Rect b = bounds_.x_min > bounds_.x_max ? Rect{} : bounds_;
    w.rect(b);
    // DefineShape4 repeats the bounds as edge bounds and adds a flags byte in which 0x04 selects
    // the nonzero fill rule.
    if (version_ == 4) {
        w.rect(b);
        w.u8(nonzero_ ? 0x04 : 0);
    }
    write_styles(w, sets_[0]);
    write_records(w, index_bits(sets_[0].fills.size()), index_bits(sets_[0].lines.size()));
    TagCode code = version_ == 1   ? TagCode::DefineShape
                   : version_ == 2 ? TagCode::DefineShape2
                   : version_ == 3 ? TagCode::DefineShape3
                                   : TagCode::DefineShape4;
    return tag(code, w.take());
}

// Glyph outlines are records only: one fill bit, no line bits, and no id, bounds or style arrays.
std::vector<std::uint8_t> ShapeWriter::glyph() const {
    BitWriter w;
    write_records(w, 1, 0);
    return w.take();
}

void ShapeWriter::write_records(BitWriter& w, unsigned fb, unsigned lb) const {
    w.ubits(fb, 4);
    w.ubits(lb, 4);
    for (const auto& op : ops_) {
        // A style-change record holds a 0 type bit, then the new-styles, line, fill1, fill0 and
        // move flags in that order, then the fields each flag announces.
        if (op.kind == Op::Kind::style) {
            w.ubits(0, 1);
            w.ubits(op.new_set >= 0, 1);
            w.ubits(op.line.has_value(), 1);
            w.ubits(op.fill1.has_value(), 1);
            w.ubits(op.fill0.has_value(), 1);
            w.ubits(op.move, 1);
            if (op.move) {
                // Move coordinates are absolute, and both share one width.
                unsigned n = std::max(signed_bits(op.x), signed_bits(op.y));
                w.ubits(n, 5);
                w.sbits(op.x, n);
                w.sbits(op.y, n);
            }
            if (op.fill0) w.ubits(*op.fill0, fb);
            if (op.fill1) w.ubits(*op.fill1, fb);
            if (op.line) w.ubits(*op.line, lb);
            if (op.new_set >= 0) {
                write_styles(w, sets_[op.new_set]);
                // Later style indices are written with the widths of the new set.
                fb = index_bits(sets_[op.new_set].fills.size());
                lb = index_bits(sets_[op.new_set].lines.size());
                w.ubits(fb, 4);
                w.ubits(lb, 4);
            }
            continue;
        }
        w.ubits(1, 1);
        if (op.kind == Op::Kind::line) {
            // Edge widths are stored as n - 2 in four bits, so n never falls below 2. A delta of
            // (0, 200) needs 9 bits (-256 to 255) and is written as a vertical line carrying only
            // y.
            unsigned n = std::max({signed_bits(op.x), signed_bits(op.y), 2u});
            w.ubits(1, 1);
            w.ubits(n - 2, 4);
            if (op.x != 0 && op.y != 0) {
                w.ubits(1, 1);
                w.sbits(op.x, n);
                w.sbits(op.y, n);
            } else {
                w.ubits(0, 1);
                w.ubits(op.x == 0, 1);
                w.sbits(op.x == 0 ? op.y : op.x, n);
            }
        } else {
            unsigned n = std::max({signed_bits(op.cx), signed_bits(op.cy), signed_bits(op.x), signed_bits(op.y), 2u});
            w.ubits(0, 1);
            w.ubits(n - 2, 4);
            w.sbits(op.cx, n);
            w.sbits(op.cy, n);
            w.sbits(op.x, n);
            w.sbits(op.y, n);
        }
    }
    w.ubits(0, 6);  // end of shape
    w.align();
}

}  // namespace tavrin::swf::writer
