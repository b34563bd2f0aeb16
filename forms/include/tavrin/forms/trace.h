#pragma once
// An opt-in trace of what the program does, for tests that watch the real
// program: off unless the environment variable TAVRIN_TRACE names a file.
// Each line is "<ms> <what> <detail>", the time on the program's own clock.
#include <string_view>

namespace tavrin::forms {

bool trace_on();
void trace(std::string_view what, std::string_view detail);

}  // namespace tavrin::forms
