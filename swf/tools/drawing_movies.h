#pragma once
// Movies drawn and assembled by their scripts: the drawing API, attached
// and duplicated clips, Color and a script-made text field.
#include <vector>

#include "tools/swf_writer.h"

namespace tavrin::swf::writer {

// 400 x 400 pixel movies, SWF 8, one frame.
std::vector<NamedMovie> drawing_movies();

}  // namespace tavrin::swf::writer
