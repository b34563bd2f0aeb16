// The message loop and the window procedure: window messages become the
// program's events.
#include "win32_backend.h"

#include <algorithm>

#include "message_map.h"

namespace tavrin::platform::win32 {

Modifiers held_modifiers() {
    return {(GetKeyState(VK_SHIFT) & 0x8000) != 0, (GetKeyState(VK_CONTROL) & 0x8000) != 0,
            (GetKeyState(VK_MENU) & 0x8000) != 0};
}

bool Win32Platform::next_event(Event& out, int timeout_ms) {
    const std::int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    for (;;) {
        const bool watching = check_watched();
        if (!queue_.empty()) {
            out = queue_.front();
            queue_.pop_front();
            return true;
        }
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return false;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        DWORD wait = INFINITE;
        if (deadline >= 0) {
            std::int64_t left = deadline - now_ms();
            if (left <= 0) return false;
            wait = static_cast<DWORD>(left);
        }
        // A watched window of another program is looked at a few times a second.
        if (watching) wait = std::min<DWORD>(wait, 100);
        // Sleeps until a message arrives or the next timer is due: nothing spins.
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void Win32Platform::on_paint(WindowState& win) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(win.hwnd, &ps);
    // Only what was invalidated goes to the screen.
    if (win.buffer && !win.paints_through_parent) win.buffer->present(dc, ps.rcPaint);
    EndPaint(win.hwnd, &ps);
    if (win.buffer && win.paints_through_parent) present_through_parent(win, ps.rcPaint);
}

void Win32Platform::present_through_parent(WindowState& win, const RECT& r) {
    HWND parent = GetParent(win.hwnd);
    if (!parent || IsRectEmpty(&r)) return;
    POINT offset{0, 0};
    MapWindowPoints(win.hwnd, parent, &offset, 1);
    // Not clipped by the parent's children: this window is one of them.
    HDC dc = GetDCEx(parent, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    if (!dc) return;
    RECT client{};
    GetClientRect(win.hwnd, &client);
    RECT area{};
    IntersectRect(&area, &r, &client);
    IntersectClipRect(dc, area.left + offset.x, area.top + offset.y, area.right + offset.x, area.bottom + offset.y);
    win.buffer->present(dc, area, offset);
    ReleaseDC(parent, dc);
}

LRESULT Win32Platform::on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowState* win = find(hwnd);
    if (!win) return on_black_message(hwnd, msg, wp, lp);
    const WindowHandle w = from_native_handle(reinterpret_cast<std::intptr_t>(hwnd));
    switch (msg) {
        case WM_PAINT: on_paint(*win); return 0;
        case WM_ERASEBKGND: return 1;  // the back buffer covers every pixel
        case WM_SIZE:
            if (wp != SIZE_MINIMIZED) set_size(*win, {LOWORD(lp), HIWORD(lp)});
            return 0;
        case WM_CLOSE: {
            Event e;
            e.type = EventType::CloseRequest;
            e.window = w;
            push(e);
            return 0;
        }
        case WM_DESTROY: {
            // Not ours to destroy: the host of a preview went and took it along.
            if (destroying_) return 0;
            Event e;
            e.type = EventType::Destroyed;
            e.window = w;
            push(e);
            forget(hwnd);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT) {
                SetCursor(win->cursor ? win->cursor : LoadCursorW(nullptr, IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_DISPLAYCHANGE:
            // A monitor came, went or changed: the cover and its black windows
            // follow.
            if (win->cover) place_cover(*win);
            break;
        case WM_SYSCOMMAND:
            // A running cover is the screen saver: the system must not start another.
            if (win->cover && ((wp & 0xFFF0) == SC_SCREENSAVE || (wp & 0xFFF0) == SC_MONITORPOWER)) return 0;
            break;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            if (auto e = map_input({msg, wp, lp}, w, held_modifiers(), pending_high_)) push(*e);
            if (wp == VK_F4) break;  // Alt+F4 still asks the window to close
            return 0;
        default:
            if (auto e = map_input({msg, wp, lp}, w, held_modifiers(), pending_high_)) {
                push(*e);
                return 0;
            }
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace tavrin::platform::win32
