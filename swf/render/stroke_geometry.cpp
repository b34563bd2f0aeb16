#include "render/stroke_geometry.h"

#include <cmath>

namespace tavrin::swf {
namespace {

struct Vec final {
    double x = 0, y = 0;
};

Vec unit(double x, double y) {
    double l = std::hypot(x, y);
    return l > 0 ? Vec{x / l, y / l} : Vec{};
}

// Direction leaving the segment's start and arriving at its end.
Vec start_dir(const PathCommand& c, Point2 from) {
    if (c.op == PathCommand::Op::curve && (c.cx != from.x || c.cy != from.y)) return unit(c.cx - from.x, c.cy - from.y);
    return unit(c.x - from.x, c.y - from.y);
}

Vec end_dir(const PathCommand& c, Point2 from) {
    if (c.op == PathCommand::Op::curve && (c.cx != c.x || c.cy != c.y)) return unit(c.x - c.cx, c.y - c.cy);
    return unit(c.x - from.x, c.y - from.y);
}

// The cut-off piece at corner p where direction d1 arrives and d2 leaves.
void corner(Point2 p, Vec d1, Vec d2, double width, double limit, std::vector<std::array<Point2, 4>>& out) {
    double cross = d1.x * d2.y - d1.y * d2.x;
    double dot = d1.x * d2.x + d1.y * d2.y;
    if (std::fabs(cross) < 1e-9 || (d1.x == 0 && d1.y == 0) || (d2.x == 0 && d2.y == 0)) return;
    // The outer side is the one the path turns away from.
    double side = cross > 0 ? -1 : 1;
    Vec n1{-d1.y * side, d1.x * side}, n2{-d2.y * side, d2.x * side};
    double h = width / 2;
    // Tip distance from the corner: h / sin(half the angle between the edges).
    double half = std::acos(std::fmax(-1.0, std::fmin(1.0, -dot))) / 2;
    double tip = h / std::sin(half);
    double cut = limit * width;
    if (tip <= cut || cut <= h) return;  // mitred in full, or nothing beyond the bevel
    Vec b = unit(n1.x + n2.x, n1.y + n2.y);
    // Where each edge's outer side meets the cut-off line (x - p) . b = cut.
    double t1 = (cut - h * (n1.x * b.x + n1.y * b.y)) / (d1.x * b.x + d1.y * b.y);
    double t2 = (cut - h * (n2.x * b.x + n2.y * b.y)) / (d2.x * b.x + d2.y * b.y);
    Point2 a{p.x + n1.x * h, p.y + n1.y * h};
    Point2 e{p.x + n2.x * h, p.y + n2.y * h};
    out.push_back({a, Point2{a.x + d1.x * t1, a.y + d1.y * t1}, Point2{e.x + d2.x * t2, e.y + d2.y * t2}, e});
}

}  // namespace

bool is_loop(const std::vector<PathCommand>& path, std::size_t begin, std::size_t end) {
    if (end < begin + 3) return false;  // a move and at least two edges
    const PathCommand& first = path[begin];
    const PathCommand& last = path[end - 1];
    return first.x == last.x && first.y == last.y;
}

std::vector<std::array<Point2, 4>> clipped_miters(const std::vector<PathCommand>& path, double width, double limit,
                                                  bool close_loops) {
    std::vector<std::array<Point2, 4>> out;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t begin = i++;
        while (i < path.size() && path[i].op != PathCommand::Op::move) ++i;
        Point2 prev{path[begin].x, path[begin].y};
        for (std::size_t k = begin + 1; k + 1 < i; ++k) {
            Point2 at{path[k].x, path[k].y};
            corner(at, end_dir(path[k], prev), start_dir(path[k + 1], at), width, limit, out);
            prev = at;
        }
        if (close_loops && is_loop(path, begin, i)) {
            Point2 before{path[i - 2].x, path[i - 2].y};
            if (i - 2 == begin) before = {path[begin].x, path[begin].y};
            Point2 start{path[begin].x, path[begin].y};
            corner(start, end_dir(path[i - 1], before), start_dir(path[begin + 1], start), width, limit, out);
        }
    }
    return out;
}

}  // namespace tavrin::swf
