#pragma once
// Stroke details that the drawing library does not do the format's way,
// worked out as plain geometry in the shape's space.
#include <array>
#include <vector>

#include "render/shape_geometry.h"

namespace tavrin::swf {

struct Point2 final {
    double x = 0, y = 0;
};

// A mitred corner whose tip lies further than `limit` line widths from
// the corner point is cut off there, square to the corner's bisector,
// rather than bevelled. The drawing library bevels such corners; these are
// the four-sided pieces between its bevel and the cut-off line, to be
// filled with the stroke's paint. `width` is the line width.
std::vector<std::array<Point2, 4>> clipped_miters(const std::vector<PathCommand>& path, double width, double limit,
                                                  bool close_loops);

// Whether the subpath from commands[begin] (a move) up to `end` ends where
// it starts, so that it is stroked as a closed outline (joined, no caps).
bool is_loop(const std::vector<PathCommand>& path, std::size_t begin, std::size_t end);

}  // namespace tavrin::swf
