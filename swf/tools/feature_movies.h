#pragma once
// Small movies that each show one drawing feature of the player: bitmaps,
// texts, masks, strokes, gradients, filters. Used by the tests, the
// fuzzer's seeds and the comparison with another player.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/swf_writer.h"

namespace tavrin::swf::writer {

// 400 x 400 pixel movies, SWF 8. Movies that read the clock do so once,
// so a frozen clock gives one picture.
std::vector<NamedMovie> feature_movies();

// The seven-segment digits and colon of the text movies' font (EM 1024,
// baseline at 0, 600 units a character).
std::vector<std::uint8_t> segment_font(std::uint16_t id, int version);

// The text movies, one per kind of text.
std::vector<std::uint8_t> text_static_movie();
std::vector<std::uint8_t> text_edit_movie();
std::vector<std::uint8_t> text_device_movie();
std::vector<std::uint8_t> text_box_movie();
std::vector<std::uint8_t> text_kerning_movie();

}  // namespace tavrin::swf::writer
