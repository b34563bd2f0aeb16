#pragma once
// A PNG file from 32-bit pixels in memory (0x00RRGGBB in native order, as
// cairo's RGB24 keeps them).
#include <cstdint>
#include <string>

#include "tavrin/core/expected.h"

namespace tavrin::platform {

Expected<void> write_png_rgb24(const unsigned char* data, int width, int height, int stride, const std::string& path);

}  // namespace tavrin::platform
