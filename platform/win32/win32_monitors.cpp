// The full-screen cover on a desktop of several monitors: the show on the
// primary monitor, a plain black window on each of the others, so that no
// document stays in sight while the screen saver runs.
#include "win32_backend.h"

#include "monitors/monitor_layout.h"

namespace tavrin::platform::win32 {

namespace {

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* list = reinterpret_cast<monitors::MonitorList*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const RECT& r = info.rcMonitor;
    if ((info.dwFlags & MONITORINFOF_PRIMARY) && list->primary < 0)
        list->primary = static_cast<int>(list->rects.size());
    list->rects.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
    return TRUE;
}

// In each monitor's own pixels: the program is per-monitor DPI aware.
monitors::CoverLayout current_layout() {
    monitors::MonitorList list;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&list));
    const PixelRect desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    // No monitor listed at all: the primary screen, as before.
    if (list.rects.empty()) return {{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, {}};
    return monitors::layout_cover(list, desktop);
}

bool is_mouse_message(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

}  // namespace

void Win32Platform::place_cover(WindowState& win) {
    const monitors::CoverLayout layout = current_layout();
    clear_black(win);
    for (const PixelRect& r : layout.black) {
        HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kWindowClass, L"", WS_POPUP, r.x, r.y, r.w, r.h,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), this);
        if (!hwnd) continue;
        win.black.push_back({hwnd, r});
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
    // Placed after them, so that the show stays on top where a black window
    // overlaps its monitor.
    win.placed = layout.show;
    set_size(win, {layout.show.w, layout.show.h});
    SetWindowPos(win.hwnd, HWND_TOPMOST, layout.show.x, layout.show.y, layout.show.w, layout.show.h,
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

void Win32Platform::clear_black(WindowState& win) {
    // Out of the list first: their last messages are then nobody's.
    std::vector<BlackWindow> gone = std::move(win.black);
    win.black.clear();
    for (const BlackWindow& b : gone) DestroyWindow(b.hwnd);
}

LRESULT Win32Platform::on_black_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowState* cover = nullptr;
    const BlackWindow* black = nullptr;
    for (auto& [h, win] : windows_) {
        for (const BlackWindow& b : win->black) {
            if (b.hwnd != hwnd) continue;
            cover = win.get();
            black = &b;
        }
    }
    if (!cover) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EndPaint(hwnd, &ps);
            return 0;
        }
        // The keyboard stays with the cover.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        default: break;
    }
    const WindowHandle to = from_native_handle(reinterpret_cast<std::intptr_t>(cover->hwnd));
    auto e = map_input({msg, wp, lp}, to, held_modifiers(), pending_high_);
    if (!e) return DefWindowProcW(hwnd, msg, wp, lp);
    // The cover's handlers see the place in the cover's own coordinates.
    if (is_mouse_message(msg)) {
        e->x += black->rect.x - cover->placed.x;
        e->y += black->rect.y - cover->placed.y;
    }
    push(*e);
    return 0;
}

}  // namespace tavrin::platform::win32
