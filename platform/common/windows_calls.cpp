/*
 * Win32-named calls that forward to the current platform and translate between its answers and
 * Win32 conventions: kTrue and kFalse, zero for no window, a client RECT. Each one calls
 * current(), so a platform must be set beforehand.
 */
#include "tavrin/platform/windows_calls.h"

#include <string>

namespace tavrin::windows_calls {

using platform::current;

// The class name plays no part; a null title returns 0 without asking the platform.
HWND FindWindowA(const char* /*class_name*/, const char* title) { return title ? current().find_window(title) : 0; }

int ShowCursor(BOOL show) { return current().show_cursor(show != kFalse); }

BOOL GetClientRect(HWND window, RECT* rect) {
    auto r = current().client_rect(window);
    // False when the platform knows no such window or the RECT is null; otherwise its origin is
    // always 0,0 with right and bottom the size.
    if (!r || !rect) return kFalse;
    rect->left = 0;
    rect->top = 0;
    rect->right = r->w;
    rect->bottom = r->h;
    return kTrue;
}

std::int32_t GetWindowLongA(HWND window, int index) {
    // Only the style index is answered; every other index reads as 0.
    if (index == kGwlStyle) return static_cast<std::int32_t>(current().window_style(window));
    return 0;
}

std::int32_t SetWindowLongA(HWND window, int index, std::int32_t value) {
    auto& p = current();
    if (index == kGwlStyle) {
        auto old = static_cast<std::int32_t>(p.window_style(window));
        p.set_window_style(window, static_cast<std::uint32_t>(value));
        return old;
    }
    // The owner index returns 0 rather than the previous owner, and any other index changes
    // nothing.
    if (index == kGwlHwndParent) {
        p.set_owner(window, static_cast<HWND>(value));
    }
    return 0;
}

HWND SetParent(HWND child, HWND new_parent) {
    // Not 0 when it worked. The platform does not say which window was the
    // parent before, so the desktop's stand-in is given for any.
    return current().set_parent(child, new_parent) ? kDesktopWindow : 0;
}

BOOL SetWindowPos(HWND window, HWND /*insert_after*/, int x, int y, int cx, int cy, unsigned flags) {
    // The z-order argument is ignored and only the show flag is taken from flags; the call always
    // reports success.
    current().set_window_pos(window, {x, y, cx, cy}, (flags & kSwpShowWindow) != 0);
    return kTrue;
}

int AddFontResourceA(const char* file_name) {
    // The name goes through local_path, so separators after the program folder become forward
    // slashes; a null name returns 0.
    return file_name ? current().add_font_resource(platform::local_path(file_name)) : 0;
}

}  // namespace tavrin::windows_calls
