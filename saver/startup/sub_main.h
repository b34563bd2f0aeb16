#pragma once
// The start-up module: chooses the run mode from the command line and opens
// the window that belongs to it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/platform/platform.h"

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

// A start by a screen-saver host on X: the window to draw in, as the host
// wrote it, or the screen's own window.
struct HostRequest {
    std::string window;
    bool screen = false;
};
// The hosted start the arguments (as given, not upper-cased) and the host's
// XSCREENSAVER_WINDOW variable ask for, if any: -window-id <id> or
// --window-id <id>; -root or --root (into the variable's window when it is
// set); or no arguments at all with the variable set.
std::optional<HostRequest> HostRequestFor(std::string_view args, const char* environment_window);
// A window id written in decimal or as 0x hexadecimal.
std::optional<platform::WindowHandle> HostWindowNumber(std::string_view text);
// The full-screen cover inside the host window, following its size.
void StartHosted(const HostRequest& request);

}  // namespace tavrin::saver
