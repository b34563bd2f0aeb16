#pragma once
// The real platform: an X11 display, cairo and pango for drawing,
// fontconfig for fonts and GStreamer for sound. Nothing of those libraries
// shows through this header.
#include <memory>

#include "tavrin/core/expected.h"
#include "tavrin/platform/platform.h"

namespace tavrin::platform {

// Opens the display named by $DISPLAY. Fails (with a one-line message) when
// no display can be opened.
Expected<std::unique_ptr<Platform>> create_x11_platform();

}  // namespace tavrin::platform
