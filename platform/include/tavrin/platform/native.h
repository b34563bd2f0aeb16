#pragma once
// The platform of the system the program was built for. The build links
// exactly one backend that provides these; the program never names it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/core/expected.h"
#include "tavrin/platform/platform.h"

namespace tavrin::platform {

// Opens the window system. Fails with a one-line message when it cannot
// (no display, say).
Expected<std::unique_ptr<Platform>> create_native_platform();

// The program's arguments as one text, without the program's own path, as
// near as the system keeps them to what the caller typed.
std::string native_arguments(int argc, char** argv);

// The same arguments one word each, as the system's own rules split the
// line (quotes keep spaces inside a word), for switches that take a file.
std::vector<std::string> native_argument_words(int argc, char** argv);

// Tells the user about an error that ends the program, the way programs of
// this system do; usable before any platform exists.
void report_native_error(std::string_view message);

}  // namespace tavrin::platform
