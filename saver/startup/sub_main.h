#pragma once
// The start-up module: chooses the run mode from the command line and opens
// the window that belongs to it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::saver {

// The program's entry point, before any window exists.
void Main();
void CheckSingleInstance();
// The value of the run of decimal digits at the end of the text, or nothing
// when the text does not end in a digit or the value does not fit in a
// 32-bit signed integer.
std::optional<std::int32_t> GetTrailingNumber(std::string_view text);

// The command line as the switch table reads it: spaces trimmed at both
// ends, then upper case.
std::string NormalizedCommandLine(std::string_view args);
std::int32_t RunModeFor(std::string_view normalized);

// The preview start: the cover window as a child of the host window.
void StartPreview(const std::string& normalized);

}  // namespace tavrin::saver
