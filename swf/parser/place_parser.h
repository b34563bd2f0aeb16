#pragma once
#include <span>

#include "parser/types.h"
#include "tavrin/core/expected.h"

namespace tavrin::swf {

// Bodies of PlaceObject (1), PlaceObject2 and PlaceObject3 tags; the file's
// version decides the width of the clip event fields.
tavrin::Expected<PlaceObject> parse_place_object(std::span<const std::uint8_t> body, int tag_version, int swf_version);

}  // namespace tavrin::swf
