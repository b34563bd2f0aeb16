#pragma once
// Hostile movies for the limits: each does a lot of work per frame in a
// way that a count of actions alone does not catch.
#include <cstdint>
#include <vector>

namespace tavrin::swf::writer {

// A frame script that doubles a string up to 1 MiB, then copies it into a
// variable `copies` times in a loop; the movie loops over two frames.
std::vector<std::uint8_t> make_copy_heavy_movie(int copies = 240'000);

}  // namespace tavrin::swf::writer
