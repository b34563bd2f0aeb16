#pragma once
#include <memory>
#include <vector>

#include "tavrin/platform/platform.h"

namespace tavrin::saver {

// The program's two-image icon, which both windows wear.
std::vector<std::shared_ptr<const platform::Image>> ProgramIcon();

}  // namespace tavrin::saver
