#pragma once
#include <memory>
#include <span>

#include "parser/types.h"
#include "tavrin/core/expected.h"

namespace tavrin::swf {

// Parses the body of a DefineButton (version 1) or DefineButton2 (version 2)
// tag into a one-frame sprite that shows the button's up state: a screen
// saver is never pointed at or clicked, so no other state ever shows.
tavrin::Expected<std::shared_ptr<const Sprite>> parse_define_button(std::span<const std::uint8_t> body, int version);

}  // namespace tavrin::swf
