#pragma once
// Draws a stage into a premultiplied ARGB32 buffer. The cairo types stay in
// the .cpp file.
#include <cstdint>

#include "display/stage.h"
#include "render/shape_geometry.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

struct RenderTarget final {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride_px = 0;
};

// Clears the target to transparent, then draws the stage scaled to cover
// the target keeping proportions, centred (overflow is cropped).
void render_stage(const Stage& stage, const GeometryCache& cache, const RenderTarget& target,
                  const Limits& limits);

}  // namespace tavrin::swf
