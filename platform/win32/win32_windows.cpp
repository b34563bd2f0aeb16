// Creating, showing, placing and re-parenting windows, and the cover.
#include "win32_backend.h"

#include <algorithm>

#include "message_map.h"

namespace tavrin::platform::win32 {

const wchar_t kWindowClass[] = L"TavrinWindow";

namespace {

HWND hwnd_of(WindowHandle w) { return reinterpret_cast<HWND>(to_native_handle(w)); }
WindowHandle handle_of(HWND h) { return from_native_handle(reinterpret_cast<std::intptr_t>(h)); }

// An icon or pointer from a picture: a 32-bit colour bitmap with its alpha,
// and an empty mask (the alpha decides).
HICON icon_from_image(const Image& image, bool is_icon, int hot_x, int hot_y) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return nullptr;
    BITMAPV5HEADER h{};
    h.bV5Size = sizeof h;
    h.bV5Width = image.width;
    h.bV5Height = -image.height;  // top-down rows, as the picture keeps them
    h.bV5Planes = 1;
    h.bV5BitCount = 32;
    h.bV5Compression = BI_BITFIELDS;
    h.bV5RedMask = 0x00FF0000;
    h.bV5GreenMask = 0x0000FF00;
    h.bV5BlueMask = 0x000000FF;
    h.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!color) return nullptr;
    std::copy(image.pixels.begin(), image.pixels.begin() + image.width * image.height,
              static_cast<std::uint32_t*>(bits));
    HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = is_icon;
    info.xHotspot = static_cast<DWORD>(hot_x);
    info.yHotspot = static_cast<DWORD>(hot_y);
    info.hbmMask = mask;
    info.hbmColor = color;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

// Wine gives a child window whose parent belongs to another process no
// drawing surface of its own: what it draws into its own device context
// goes nowhere. Its parent's device context reaches the screen. Windows
// itself composes such children as usual, so there the window keeps to its
// own.
bool needs_parent_dc(HWND parent) {
    DWORD owner = 0;
    if (!parent || !GetWindowThreadProcessId(parent, &owner) || owner == GetCurrentProcessId()) return false;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

WindowState* Win32Platform::find(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
}

WindowState* Win32Platform::find(WindowHandle w) { return find(hwnd_of(w)); }

WindowHandle Win32Platform::create_window(const WindowSpec& spec) {
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN, ex = 0;
    if (spec.dialog_frame) {
        style |= WS_POPUP | WS_DLGFRAME | (spec.title.empty() ? 0 : WS_CAPTION | WS_SYSMENU);
        ex |= WS_EX_DLGMODALFRAME;
    } else if (spec.has_border) {
        style |= WS_OVERLAPPEDWINDOW;
    } else {
        style |= WS_POPUP;
    }
    ex |= spec.show_in_taskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    auto win = std::make_unique<WindowState>();
    win->background = spec.background;
    // The size asked for is the client area's, as the forms are designed;
    // the frame comes around it.
    RECT outer{0, 0, std::max(0, spec.rect.w), std::max(0, spec.rect.h)};
    AdjustWindowRectEx(&outer, style, FALSE, ex);
    const int outer_w = outer.right - outer.left, outer_h = outer.bottom - outer.top;
    int x = spec.rect.x, y = spec.rect.y;
    if (spec.centered) {
        // Centred as Windows centres a form: its frame, not its client area.
        const PixelSize screen = screen_size();
        x = (screen.w - outer_w) / 2;
        y = (screen.h - outer_h) / 2;
    }
    HWND hwnd = CreateWindowExW(ex, kWindowClass, wide(spec.title).c_str(), style, x, y, outer_w, outer_h, nullptr,
                                nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd) return 0;
    win->hwnd = hwnd;
    RECT client{};
    GetClientRect(hwnd, &client);
    win->size = {client.right, client.bottom};
    win->buffer = std::make_unique<BackBuffer>(win->size, spec.background);
    // Largest first: the first is the big icon, the last the small one.
    if (!spec.icons.empty() && spec.icons.front()) win->big_icon = icon_from_image(*spec.icons.front(), true, 0, 0);
    if (!spec.icons.empty() && spec.icons.back()) win->small_icon = icon_from_image(*spec.icons.back(), true, 0, 0);
    if (win->big_icon) SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(win->big_icon));
    if (win->small_icon) SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(win->small_icon));
    windows_[hwnd] = std::move(win);
    return handle_of(hwnd);
}

void Win32Platform::forget(HWND hwnd) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    if (it->second->big_icon) DestroyIcon(it->second->big_icon);
    if (it->second->small_icon) DestroyIcon(it->second->small_icon);
    clear_black(*it->second);
    windows_.erase(it);
}

void Win32Platform::destroy_window(WindowHandle w) {
    HWND hwnd = hwnd_of(w);
    if (!find(hwnd)) return;
    // Gone from the list first: its WM_DESTROY is then not reported back.
    forget(hwnd);
    DestroyWindow(hwnd);
}

void Win32Platform::set_title(WindowHandle w, std::string_view title) {
    SetWindowTextW(hwnd_of(w), wide(title).c_str());
}

void Win32Platform::set_size(WindowState& win, PixelSize size) {
    size = {std::max(0, size.w), std::max(0, size.h)};
    if (size == win.size) return;
    win.size = size;
    if (win.buffer) win.buffer->resize(size);
    Event e;
    e.type = EventType::Resized;
    e.window = handle_of(win.hwnd);
    e.width = size.w;
    e.height = size.h;
    push(e);
}

void Win32Platform::enter_cover(WindowState& win) {
    // A topmost popup over the whole primary monitor that takes the keyboard
    // and the mouse; black ones over the other monitors.
    win.cover = true;
    place_cover(win);
    SetForegroundWindow(win.hwnd);
    SetActiveWindow(win.hwnd);
    SetFocus(win.hwnd);
    // Input from here on reaches the cover; input since the start went elsewhere.
    if (input_since_start()) {
        Event e;
        e.type = EventType::MissedInput;
        e.window = handle_of(win.hwnd);
        push(e);
    }
}

void Win32Platform::show_window(WindowHandle w, ShowState state) {
    HWND hwnd = hwnd_of(w);
    WindowState* win = find(hwnd);
    const bool bordered = win && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    if (win && state == ShowState::Maximized && !bordered) {
        enter_cover(*win);
    } else if (state == ShowState::Maximized) {
        ShowWindow(hwnd, SW_MAXIMIZE);
        SetForegroundWindow(hwnd);
    } else if (state == ShowState::NoActivate) {
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    } else {
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
    }
    UpdateWindow(hwnd);
}

void Win32Platform::hide_window(WindowHandle w) {
    if (WindowState* win = find(w)) clear_black(*win);
    ShowWindow(hwnd_of(w), SW_HIDE);
}

PixelRect Win32Platform::window_rect(WindowHandle w) {
    HWND hwnd = hwnd_of(w);
    RECT r{};
    if (!w || !GetWindowRect(hwnd, &r)) return {};
    // A child's place is in its parent's client coordinates.
    if (HWND parent = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr)
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    PixelRect out{r.left, r.top, r.right - r.left, r.bottom - r.top};
    // The program's own windows report the size of what it draws in, as
    // the X11 build does.
    if (WindowState* win = find(hwnd)) {
        out.w = win->size.w;
        out.h = win->size.h;
    }
    return out;
}

bool Win32Platform::is_window(WindowHandle w) { return w != 0 && IsWindow(hwnd_of(w)); }

Expected<PixelRect> Win32Platform::client_rect(WindowHandle w) {
    HWND hwnd = hwnd_of(w);
    if (WindowState* win = find(hwnd)) return PixelRect{0, 0, win->size.w, win->size.h};
    RECT r{};
    if (!w || !IsWindow(hwnd) || !GetClientRect(hwnd, &r)) return Error{"no window " + std::to_string(w)};
    return PixelRect{0, 0, r.right, r.bottom};
}

WindowHandle Win32Platform::find_window(std::string_view title) {
    return handle_of(FindWindowW(nullptr, wide(title).c_str()));
}

std::uint32_t Win32Platform::window_style(WindowHandle w) {
    HWND hwnd = hwnd_of(w);
    auto real = static_cast<std::uint32_t>(GetWindowLongW(hwnd, GWL_STYLE));
    if (WindowState* win = find(hwnd); win && win->style_written) return win->style | (real & WS_VISIBLE);
    return real;
}

void Win32Platform::set_window_style(WindowHandle w, std::uint32_t style) {
    HWND hwnd = hwnd_of(w);
    std::uint32_t applied = style;
    if (WindowState* win = find(hwnd)) {
        // The program reads back exactly what it wrote. The system gets a
        // child without the popup bit: with both, a window is placed in
        // screen coordinates rather than in its parent's.
        win->style = style & ~static_cast<std::uint32_t>(WS_VISIBLE);
        win->style_written = true;
        if (style & WS_CHILD) applied &= ~static_cast<std::uint32_t>(WS_POPUP);
    }
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(applied));
}

bool Win32Platform::set_parent(WindowHandle child, WindowHandle parent) {
    HWND hwnd = hwnd_of(child);
    // A parent of another program may have gone a moment ago.
    if (!SetParent(hwnd, hwnd_of(parent))) return false;
    if (WindowState* win = find(hwnd)) win->paints_through_parent = needs_parent_dc(hwnd_of(parent));
    // The frame and the drawing surface follow the new parent only once the
    // system recomputes them.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool Win32Platform::watch_window(WindowHandle w) {
    if (!IsWindow(hwnd_of(w))) return false;
    watched_.push_back(w);
    return true;
}

bool Win32Platform::check_watched() {
    for (auto it = watched_.begin(); it != watched_.end();) {
        if (IsWindow(hwnd_of(*it))) {
            ++it;
            continue;
        }
        Event e;
        e.type = EventType::Destroyed;
        e.window = *it;
        push(e);
        it = watched_.erase(it);
    }
    return !watched_.empty();
}

void Win32Platform::set_owner(WindowHandle w, WindowHandle owner) {
    SetWindowLongPtrW(hwnd_of(w), GWLP_HWNDPARENT, static_cast<LONG_PTR>(to_native_handle(owner)));
}

void Win32Platform::set_window_pos(WindowHandle w, const PixelRect& r, bool show) {
    HWND hwnd = hwnd_of(w);
    const int cx = std::max(0, r.w), cy = std::max(0, r.h);
    if (WindowState* win = find(hwnd)) set_size(*win, {cx, cy});
    SetWindowPos(hwnd, nullptr, r.x, r.y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : 0));
}

void Win32Platform::set_window_cursor(WindowHandle w, const Cursor* cursor) {
    WindowState* win = find(w);
    if (!win) return;
    auto it = cursors_.find(w);
    if (it != cursors_.end()) {
        DestroyCursor(it->second);
        cursors_.erase(it);
    }
    win->cursor = nullptr;
    if (cursor) {
        HICON made = icon_from_image(cursor->image, false, cursor->hot_x, cursor->hot_y);
        if (made) cursors_[w] = win->cursor = reinterpret_cast<HCURSOR>(made);
    }
}

int Win32Platform::show_cursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

}  // namespace tavrin::platform::win32
