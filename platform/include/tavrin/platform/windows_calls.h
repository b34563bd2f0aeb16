#pragma once
// The Windows calls the program makes, on every system. The screen saver's
// code was designed around a handful of Win32 calls (finding a window by
// its title, taking a preview host's window as parent, the cursor, a font
// file) and reads like them; this layer offers those calls, with the
// argument conventions the program was written against, on Linux as on
// Windows by passing them to the current platform, whichever backend that
// is. It is not the Win32 backend: it never reaches the system itself.
//
// <windows.h> defines TRUE, GWL_STYLE, WS_CHILD, SWP_NOZORDER and the rest
// as macros, so the constants here carry a k prefix: this header and the
// system's can meet in one translation unit without either being rewritten
// by the other's macros.
#include <cstdint>

#include "tavrin/platform/platform.h"

namespace tavrin::windows_calls {

using HWND = platform::WindowHandle;
using BOOL = int;
constexpr BOOL kTrue = 1;
constexpr BOOL kFalse = 0;

struct RECT {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

constexpr int kGwlStyle = -16;
constexpr int kGwlHwndParent = -8;
constexpr std::int32_t kWsChild = 0x40000000;
constexpr HWND kDesktopWindow = -1;
constexpr unsigned kSwpNoZOrder = 0x0004;
constexpr unsigned kSwpNoActivate = 0x0010;
constexpr unsigned kSwpShowWindow = 0x0040;

// With no class name: the top-level window whose title is exactly `title`.
HWND FindWindowA(const char* class_name, const char* title);
int ShowCursor(BOOL show);
BOOL GetClientRect(HWND window, RECT* rect);
std::int32_t GetWindowLongA(HWND window, int index);
// A window handle stored through the 32-bit call is sign-extended, as the
// system does with handle values.
std::int32_t SetWindowLongA(HWND window, int index, std::int32_t value);
// 0 when the child could not be put into the new parent (either is gone).
HWND SetParent(HWND child, HWND new_parent);
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, unsigned flags);
int AddFontResourceA(const char* file_name);

}  // namespace tavrin::windows_calls
