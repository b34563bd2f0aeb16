#pragma once
#include "parser/reader.h"
#include "parser/types.h"

namespace tavrin::swf {

// Reads the CLIPACTIONS field that ends PlaceObject2 and 3. A list that is
// cut short or malformed keeps the records read whole before the fault.
ClipActions read_clip_actions(Reader& r, int swf_version);

}  // namespace tavrin::swf
