#pragma once
// Reading a movie file from disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tavrin/core/expected.h"

namespace tavrin::swf {

// The whole content of `path`, which must be a regular file of at most
// `max_bytes` bytes. Anything else (a named pipe, a device, a folder) is
// refused without waiting on it: the open itself never blocks.
tavrin::Expected<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::size_t max_bytes);

}  // namespace tavrin::swf
