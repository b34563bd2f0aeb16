#pragma once
// The parts of the Win32 backend that are plain logic: window messages as
// the program's events, handle values, the command line. No window system
// is needed to run them, so they are tested on their own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/platform/platform.h"

namespace tavrin::platform::win32 {

// The parts of a window message the mapping looks at (the system's own
// types are kept out of this header).
struct Message {
    unsigned id = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
};

// Modifier keys held while a message arrived, as the keyboard state says.
struct Modifiers {
    bool shift = false, control = false, alt = false;
};

// The program's event for an input message to `window`, or nothing for a
// message that is not input. A WM_CHAR half of a surrogate pair is kept in
// `pending_high` until its other half comes.
std::optional<Event> map_input(const Message& m, WindowHandle window, Modifiers mods, char16_t& pending_high);

// The program's shift state (1 Shift, 2 Ctrl, 4 Alt).
int shift_state(Modifiers mods);

// A window handle as the program keeps it and back: handle values are 32
// bits wide, and a value that came through a 32-bit number (the command
// line, SetWindowLongA) is sign-extended, as the system does.
std::intptr_t to_native_handle(WindowHandle w);
WindowHandle from_native_handle(std::intptr_t h);

// The arguments part of a command line as the system gives it to a process
// (GetCommandLineW): what follows the program's own name, which may be in
// double quotes, and the white space after it.
std::u16string arguments_of(std::u16string_view command_line);

// UTF-8 and the system's UTF-16. Malformed UTF-8 becomes U+FFFD.
std::u16string to_utf16(std::string_view utf8);
std::string to_utf8(std::u16string_view utf16);
// UTF-8 as the wide strings the system's W calls take.
inline std::wstring wide(std::string_view utf8) {
    const std::u16string units = to_utf16(utf8);
    return std::wstring(units.begin(), units.end());
}

}  // namespace tavrin::platform::win32
