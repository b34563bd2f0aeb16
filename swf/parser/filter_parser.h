#pragma once
// The filter list and blend mode of a PlaceObject3 tag.
#include <vector>

#include "parser/reader.h"
#include "parser/types.h"

namespace tavrin::swf {

// Reads a filter list; false when the list is broken (an unknown kind or
// too short), and what follows it cannot be read.
bool read_filters(Reader& r, std::vector<Filter>& out);

}  // namespace tavrin::swf
