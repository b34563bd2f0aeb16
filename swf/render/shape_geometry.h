#pragma once
// Turns the edge records of a shape into drawable paths: closed outlines
// per fill style and open polylines per line style. Edges carry a fill on
// each side; an edge with fill0 is taken backwards and one with fill1
// forwards, so every fill's edges run the same way round and can be joined
// end to start into closed paths.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "parser/types.h"

namespace tavrin::swf {

struct PathCommand final {
    enum class Op : std::uint8_t { move, line, curve } op = Op::move;
    double x = 0, y = 0, cx = 0, cy = 0;
};

struct FillPath final {
    const FillStyle* style = nullptr;
    std::vector<PathCommand> commands;
};

struct StrokePath final {
    const LineStyle* style = nullptr;
    std::vector<PathCommand> commands;
};

// The paths of one style set, drawn fills first, then strokes.
struct ShapeLayer final {
    std::vector<FillPath> fills;
    std::vector<StrokePath> strokes;
};

struct ShapeGeometry final {
    std::shared_ptr<const Shape> shape;  // owns the styles the paths point at
    std::vector<ShapeLayer> layers;
    bool nonzero = false;
    std::size_t segments = 0;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // of every point, controls included
};

ShapeGeometry build_geometry(std::shared_ptr<const Shape> shape);

using GeometryCache = std::unordered_map<const Shape*, ShapeGeometry>;

}  // namespace tavrin::swf
