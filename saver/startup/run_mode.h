#pragma once
#include <cstdint>
#include <string>

namespace tavrin::saver {

// The run mode, written once by Main before any window exists.
extern std::int32_t RunMode;
constexpr std::int32_t RunModeConfigure = 0;
constexpr std::int32_t RunModeFullScreen = 1;
constexpr std::int32_t RunModePreview = 2;

// The program's arguments as one text, without the program's own path.
const std::string& CommandLine();
void set_command_line(std::string args);

}  // namespace tavrin::saver
