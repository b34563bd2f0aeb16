#pragma once
// Small movies, one script feature each, drawn as hands on a plain dial so
// that another player's picture can be compared with ours: a hand in the
// wrong place means the feature went wrong. Each settles within a few
// frames and then draws the same picture on every later frame.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/swf_writer.h"

namespace tavrin::swf::writer {

// 400 x 400 pixel movies, SWF 7.
std::vector<NamedMovie> script_movies();

}  // namespace tavrin::swf::writer
