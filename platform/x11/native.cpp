// The X11 backend as the program's native platform.
#include "tavrin/platform/native.h"

#include <algorithm>
#include <cstdio>

#include "tavrin/platform/x11_platform.h"

namespace tavrin::platform {

Expected<std::unique_ptr<Platform>> create_native_platform() { return create_x11_platform(); }

std::string native_arguments(int argc, char** argv) {
    // The shell has already split the line; joined with single spaces the
    // switch and a trailing number read as they were given.
    std::string args;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) args += ' ';
        args += argv[i];
    }
    return args;
}

std::vector<std::string> native_argument_words(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void report_native_error(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

}  // namespace tavrin::platform
