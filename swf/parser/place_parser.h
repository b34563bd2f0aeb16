#pragma once
#include <span>

#include "parser/types.h"
#include "tavrin/core/expected.h"

namespace tavrin::swf {

// Bodies of PlaceObject (1), PlaceObject2 and PlaceObject3 tags.
tavrin::Expected<PlaceObject> parse_place_object(std::span<const std::uint8_t> body, int tag_version);

}  // namespace tavrin::swf
