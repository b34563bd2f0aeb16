#pragma once
#include <cstdint>
#include <vector>

namespace tavrin::swf::writer {

// The screen saver's analogue clock: a dial in the window's greens with
// hour, minute and second hands as movie clips that a few lines of
// bytecode turn to the local time every frame.
std::vector<std::uint8_t> make_clock_movie(bool compress = true);

constexpr int kClockStagePx = 400;
constexpr double kClockFrameRate = 12.0;

}  // namespace tavrin::swf::writer
