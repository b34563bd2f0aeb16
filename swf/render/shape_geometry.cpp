#include "render/shape_geometry.h"

#include <algorithm>

namespace tavrin::swf {
namespace {

struct Point final {
    std::int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
    std::uint64_t key() const {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
    }
};

struct Edge final {
    Point from, control, to;
    bool curved = false;
    Edge reversed() const { return {to, control, from, curved}; }
};

void append(std::vector<PathCommand>& out, const Edge& e) {
    PathCommand c;
    c.op = e.curved ? PathCommand::Op::curve : PathCommand::Op::line;
    c.x = e.to.x;
    c.y = e.to.y;
    c.cx = e.control.x;
    c.cy = e.control.y;
    out.push_back(c);
}

// Chains edges end to start. Each point keeps a list of the edges leaving
// it, consumed from the back, so joining stays linear in the edge count.
std::vector<PathCommand> join_edges(const std::vector<Edge>& edges) {
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> from;
    for (std::uint32_t i = static_cast<std::uint32_t>(edges.size()); i-- > 0;) from[edges[i].from.key()].push_back(i);
    std::vector<bool> used(edges.size(), false);
    auto take = [&](const Point& p) -> std::int64_t {
        auto it = from.find(p.key());
        if (it == from.end()) return -1;
        auto& list = it->second;
        while (!list.empty() && used[list.back()]) list.pop_back();
        if (list.empty()) return -1;
        std::uint32_t i = list.back();
        list.pop_back();
        return i;
    };
    std::vector<PathCommand> out;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        Point start = edges[i].from;
        out.push_back({PathCommand::Op::move, double(start.x), double(start.y), 0, 0});
        append(out, edges[i]);
        Point end = edges[i].to;
        while (!(end == start)) {
            std::int64_t next = take(end);
            if (next < 0) break;
            used[next] = true;
            append(out, edges[next]);
            end = edges[next].to;
        }
    }
    return out;
}

class Builder final {
public:
    explicit Builder(ShapeGeometry& g) : g_(g) {}

    void run(const Shape& shape) {
        switch_set(shape.style_sets.front());
        Point pen;
        for (const auto& r : shape.records) {
            if (r.kind == ShapeRecord::Kind::style) {
                if (r.style_set >= 0 && static_cast<std::size_t>(r.style_set) < shape.style_sets.size()) {
                    flush();
                    switch_set(shape.style_sets[r.style_set]);
                    fill0_ = fill1_ = line_ = 0;
                }
                if (r.set_fill0) fill0_ = r.fill0 <= set_->fills.size() ? r.fill0 : 0;
                if (r.set_fill1) fill1_ = r.fill1 <= set_->fills.size() ? r.fill1 : 0;
                if (r.set_line) line_ = r.line <= set_->lines.size() ? r.line : 0;
                if (r.move) pen = {r.x, r.y};
                continue;
            }
            Edge e{pen, {r.cx, r.cy}, {r.x, r.y}, r.kind == ShapeRecord::Kind::curve};
            if (fill0_) fills_[fill0_ - 1].push_back(e.reversed());
            if (fill1_) fills_[fill1_ - 1].push_back(e);
            if (line_) stroke(e);
            pen = e.to;
        }
        flush();
    }

private:
    void switch_set(const StyleSet& set) {
        set_ = &set;
        fills_.assign(set.fills.size(), {});
        strokes_.assign(set.lines.size(), {});
        stroke_end_.assign(set.lines.size(), Point{INT32_MIN, INT32_MIN});
    }

    void stroke(const Edge& e) {
        auto& cmds = strokes_[line_ - 1];
        if (!(stroke_end_[line_ - 1] == e.from))
            cmds.push_back({PathCommand::Op::move, double(e.from.x), double(e.from.y), 0, 0});
        append(cmds, e);
        stroke_end_[line_ - 1] = e.to;
    }

    void flush() {
        ShapeLayer layer;
        for (std::size_t i = 0; i < fills_.size(); ++i) {
            if (fills_[i].empty()) continue;
            FillPath p{&set_->fills[i], join_edges(fills_[i])};
            g_.segments += p.commands.size();
            layer.fills.push_back(std::move(p));
        }
        for (std::size_t i = 0; i < strokes_.size(); ++i) {
            if (strokes_[i].empty()) continue;
            g_.segments += strokes_[i].size();
            layer.strokes.push_back({&set_->lines[i], std::move(strokes_[i])});
        }
        if (!layer.fills.empty() || !layer.strokes.empty()) g_.layers.push_back(std::move(layer));
        for (auto& f : fills_) f.clear();
        for (auto& s : strokes_) s.clear();
        std::fill(stroke_end_.begin(), stroke_end_.end(), Point{INT32_MIN, INT32_MIN});
    }

    ShapeGeometry& g_;
    const StyleSet* set_ = nullptr;
    std::uint32_t fill0_ = 0, fill1_ = 0, line_ = 0;
    std::vector<std::vector<Edge>> fills_;
    std::vector<std::vector<PathCommand>> strokes_;
    std::vector<Point> stroke_end_;
};

}  // namespace

ShapeGeometry build_geometry(std::shared_ptr<const Shape> shape) {
    ShapeGeometry g;
    g.nonzero = shape->nonzero_winding;
    if (!shape->style_sets.empty()) Builder(g).run(*shape);
    bool first = true;
    auto grow = [&](double x, double y) {
        if (first) {
            g.x_min = g.x_max = x;
            g.y_min = g.y_max = y;
            first = false;
        }
        g.x_min = std::min(g.x_min, x);
        g.x_max = std::max(g.x_max, x);
        g.y_min = std::min(g.y_min, y);
        g.y_max = std::max(g.y_max, y);
    };
    for (const auto& r : shape->records) {
        grow(r.x, r.y);
        if (r.kind == ShapeRecord::Kind::curve) grow(r.cx, r.cy);
    }
    g.shape = std::move(shape);
    return g;
}

}  // namespace tavrin::swf
