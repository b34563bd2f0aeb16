/*
 * Builds the shape a morph shows at a given ratio and keeps the results per morph and ratio.
 * interpolate_morph copies the start shape's styles, blends its first style set against the end's,
 * and passes each start record through RecordBlend, which tracks a pen in each shape so edges of
 * differing kinds can be paired. MorphFrames::at serves kept shapes, spends a record budget on new
 * ones, falls back to the nearest kept ratio once the budget is gone, and lists each newly kept
 * shape until take_new collects them.
 */
#include "display/morph_frames.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace tavrin::swf {
namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Rounds to the nearest whole twip, halves away from zero.
std::int32_t lerp_i(std::int32_t a, std::int32_t b, double t) {
    return static_cast<std::int32_t>(std::lround(lerp(a, b, t)));
}

std::uint8_t lerp_u8(std::uint8_t a, std::uint8_t b, double t) {
    return static_cast<std::uint8_t>(std::lround(lerp(a, b, t)));
}

// Colours move by the ratio in 65536ths and drop what is past a whole
// level: a third of the way from 0 to 255 (ratio 21845) is 84, not 85.
struct ColorRatio final {
    double t;
};

std::uint8_t lerp_level(std::uint8_t a, std::uint8_t b, ColorRatio t) {
    return static_cast<std::uint8_t>(std::floor(lerp(a, b, t.t)));
}

Rgba lerp(const Rgba& a, const Rgba& b, ColorRatio t) {
    return {lerp_level(a.r, b.r, t), lerp_level(a.g, b.g, t), lerp_level(a.b, b.b, t), lerp_level(a.a, b.a, t)};
}

Matrix lerp(const Matrix& a, const Matrix& b, double t) {
    return {lerp(a.a, b.a, t), lerp(a.b, b.b, t),   lerp(a.c, b.c, t),
            lerp(a.d, b.d, t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)};
}

FillStyle lerp(const FillStyle& a, const FillStyle& b, double t, ColorRatio ct) {
    // Starting from the start style keeps its kind and every field not blended; gradient stops
    // pair up by index to the shorter list, so extra start stops stay as they are.
    FillStyle f = a;
    f.color = lerp(a.color, b.color, ct);
    f.matrix = lerp(a.matrix, b.matrix, t);
    f.focal = lerp(a.focal, b.focal, t);
    for (std::size_t i = 0; i < f.stops.size() && i < b.stops.size(); ++i) {
        f.stops[i].ratio = lerp_u8(a.stops[i].ratio, b.stops[i].ratio, t);
        f.stops[i].color = lerp(a.stops[i].color, b.stops[i].color, ct);
    }
    return f;
}

LineStyle lerp(const LineStyle& a, const LineStyle& b, double t, ColorRatio ct) {
    LineStyle l = a;
    l.width = static_cast<std::uint16_t>(std::lround(lerp(a.width, b.width, t)));
    l.color = lerp(a.color, b.color, ct);
    // A line's fill is blended only when both ends have one; otherwise the start's is kept.
    if (a.fill && b.fill) l.fill = lerp(*a.fill, *b.fill, t, ct);
    return l;
}

// Walks the end's records beside the start's: each start edge takes the
// next end edge (a straight one and a curve meet as curves), and each move
// takes the end's pen position.
class RecordBlend final {
public:
    RecordBlend(const Shape& end, double t) : end_(end.records), t_(t) {}

    ShapeRecord next(const ShapeRecord& a) {
        ShapeRecord r = a;
        if (a.kind == ShapeRecord::Kind::style) {
            // A style record consumes the end's record only when that is a style record too; a
            // move lands between the two shapes' pen positions.
            if (i_ < end_.size() && end_[i_].kind == ShapeRecord::Kind::style) pen_to(end_[i_++]);
            if (a.move) place(r, a.x, a.y, ex_, ey_);
            ax_ = a.x;
            ay_ = a.y;
            return r;
        }
        while (i_ < end_.size() && end_[i_].kind == ShapeRecord::Kind::style) pen_to(end_[i_++]);
        // When the end has run out of edges, the start edge meets a zero-length line at the end's
        // pen.
        ShapeRecord b = i_ < end_.size() ? end_[i_++] : ShapeRecord{ShapeRecord::Kind::line, ex_, ey_};
        // A line against a curve: both become curves, e.g. a straight edge from (0,0) to (100,50)
        // gets the control point (50,25).
        if (a.kind != b.kind) {
            r.kind = ShapeRecord::Kind::curve;
            as_curve(a, ax_, ay_, r.cx, r.cy);
            std::int32_t bcx = 0, bcy = 0;
            as_curve(b, ex_, ey_, bcx, bcy);
            b.cx = bcx;
            b.cy = bcy;
        }
        if (r.kind == ShapeRecord::Kind::curve) {
            r.cx = lerp_i(r.cx, b.cx, t_);
            r.cy = lerp_i(r.cy, b.cy, t_);
        }
        ax_ = a.x;
        ay_ = a.y;
        ex_ = b.x;
        ey_ = b.y;
        place(r, a.x, a.y, b.x, b.y);
        return r;
    }

private:
    void pen_to(const ShapeRecord& e) {
        if (!e.move) return;
        ex_ = e.x;
        ey_ = e.y;
    }
    void place(ShapeRecord& r, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) const {
        r.x = lerp_i(ax, bx, t_);
        r.y = lerp_i(ay, by, t_);
    }
    // A straight edge as a curve: its control point halfway along it.
    static void as_curve(const ShapeRecord& e, std::int32_t from_x, std::int32_t from_y, std::int32_t& cx,
                         std::int32_t& cy) {
        if (e.kind == ShapeRecord::Kind::curve) {
            cx = e.cx;
            cy = e.cy;
            return;
        }
        // The sum is taken in 64 bits so two large coordinates cannot overflow before halving.
        cx = static_cast<std::int32_t>((std::int64_t{from_x} + e.x) / 2);
        cy = static_cast<std::int32_t>((std::int64_t{from_y} + e.y) / 2);
    }

    const std::vector<ShapeRecord>& end_;
    double t_;
    std::size_t i_ = 0;
    std::int32_t ax_ = 0, ay_ = 0, ex_ = 0, ey_ = 0;
};

}  // namespace

std::shared_ptr<const Shape> interpolate_morph(const MorphShape& morph, std::uint16_t ratio) {
    const Shape& a = *morph.start;
    const Shape& b = *morph.end;
    // Dividing by 65535 makes the highest ratio exactly the end shape.
    const double t = ratio / 65535.0;
    const ColorRatio ct{ratio / 65536.0};
    auto s = std::make_shared<Shape>();
    s->id = a.id;
    s->version = a.version;
    s->bounds = {lerp_i(a.bounds.x_min, b.bounds.x_min, t), lerp_i(a.bounds.x_max, b.bounds.x_max, t),
                 lerp_i(a.bounds.y_min, b.bounds.y_min, t), lerp_i(a.bounds.y_max, b.bounds.y_max, t)};
    // Only the first style set is blended; any later sets are the start's as they are.
    s->style_sets = a.style_sets;
    if (!b.style_sets.empty()) {
        StyleSet& set = s->style_sets.front();
        const StyleSet& end = b.style_sets.front();
        for (std::size_t i = 0; i < set.fills.size() && i < end.fills.size(); ++i)
            set.fills[i] = lerp(a.style_sets.front().fills[i], end.fills[i], t, ct);
        for (std::size_t i = 0; i < set.lines.size() && i < end.lines.size(); ++i)
            set.lines[i] = lerp(a.style_sets.front().lines[i], end.lines[i], t, ct);
    }
    s->records.reserve(a.records.size());
    RecordBlend blend(b, t);
    for (const auto& r : a.records) s->records.push_back(blend.next(r));
    return s;
}

const std::shared_ptr<const Shape>& MorphFrames::at(const MorphShape& morph, std::uint16_t ratio) {
    const auto key = std::make_pair(&morph, ratio);
    if (auto it = kept_.find(key); it != kept_.end()) return it->second;
    // A blended shape costs its record count plus one; ratio 0 is the start shape itself and costs
    // nothing.
    const std::size_t cost = morph.start->records.size() + 1;
    if (ratio != 0 && cost > records_left_) {
        // Out of room: the nearest ratio this morph has, else its start,
        // which costs nothing (it is the parsed shape itself).
        auto hi = kept_.lower_bound(key);
        auto lo = hi;
        bool has_hi = hi != kept_.end() && hi->first.first == &morph;
        bool has_lo = lo != kept_.begin() && std::prev(lo)->first.first == &morph;
        if (has_lo) --lo;
        // The kept entries are ordered by morph, then ratio, so lo and hi are this morph's nearest
        // kept ratios below and above, and ties go to the lower: with 100 and 300 kept, ratio 200
        // gets 100.
        if (has_lo && (!has_hi || ratio - lo->first.second <= hi->first.second - ratio)) return lo->second;
        if (has_hi) return hi->second;
        // Ratio 0 never checks the budget, so this call always yields a shape.
        return at(morph, 0);
    }
    if (ratio != 0) records_left_ -= cost;
    auto shape = ratio == 0 ? morph.start : interpolate_morph(morph, ratio);
    // Every newly kept shape, the start at ratio 0 included, is listed for take_new.
    new_.push_back(shape);
    return kept_.emplace(key, std::move(shape)).first->second;
}

// Hands over and empties the list of shapes kept since the last call.
std::vector<std::shared_ptr<const Shape>> MorphFrames::take_new() { return std::exchange(new_, {}); }

}  // namespace tavrin::swf
