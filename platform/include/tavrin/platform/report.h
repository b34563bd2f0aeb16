#pragma once
// Error lines on stderr: every line the program writes there starts with the
// program's name, and text that came from outside (an argument, a path) is
// cut to a readable length.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::platform {

inline constexpr std::string_view kErrorPrefix = "Tavrin Screen Saver: ";

// `text` itself when it has at most `limit` bytes; otherwise its start (not
// cutting a UTF-8 sequence) and "... (N bytes)".
std::string shortened(std::string_view text, std::size_t limit = 80);

// Writes "Tavrin Screen Saver: <message>" and a line break to stderr, in one
// write.
void write_error_line(std::string_view message);

}  // namespace tavrin::platform
