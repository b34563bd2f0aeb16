#pragma once
// The bitmap filters drawn on a group's picture: blur, drop shadow, glow,
// bevel and colour matrix, on premultiplied ARGB32 pixels. Plain pixel
// arithmetic, bounded: blurs are running sums (the same work for any
// radius), at most 15 passes along each axis.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parser/types.h"

namespace tavrin::swf {

// Box blur of `channels` (1 or 4) interleaved bytes a pixel (`stride` bytes a
// row), `passes` times, the boxes `box_x` and `box_y` pixels wide (at most
// 511; 1 or less is no blur along that axis).
void box_blur(std::uint8_t* data, int width, int height, int stride, int channels, double box_x, double box_y,
              int passes);

// The box round the pixels of an image that are not transparent: x, y,
// width, height; all zero when there are none.
std::array<int, 4> opaque_box(const std::uint32_t* px, int width, int height, int stride_px);

// Blur passes a filter takes: its quality, at most 15 (0: no blur).
int blur_passes(const Filter& f);

// How far a filter's effect can reach past its object's pixels, along x
// and y, in output pixels (`scale` of them a stage pixel).
std::array<int, 2> filter_reach(const Filter& f, double scale);

// Applies one filter to `argb` (width x height, `stride_px` a row) in
// place. `scale` is output pixels per stage pixel. `budget` is the work
// left, in pixels handled once: the filter's work (the pixels it can
// reach times its sweeps over them) is taken from it, and a filter that
// does not fit is left out (false).
bool apply_filter(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f, double scale,
                  std::size_t& budget);

}  // namespace tavrin::swf
