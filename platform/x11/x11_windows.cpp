// Creating windows and the window manager hints that give them their look.
#include "x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>

namespace tavrin::platform::x11 {

namespace {

constexpr std::uint32_t kWsPopup = 0x80000000u, kWsVisible = 0x10000000u, kWsClipSiblings = 0x04000000u,
                        kWsClipChildren = 0x02000000u, kWsCaption = 0x00C00000u, kWsDlgFrame = 0x00400000u,
                        kWsOverlappedWindow = 0x00CF0000u;

// _MOTIF_WM_HINTS bits, the de-facto way to ask any window manager for fewer decorations.
constexpr long kMwmFunctions = 1, kMwmDecorations = 2;
constexpr long kMwmFuncMove = 4, kMwmFuncClose = 32;
constexpr long kMwmDecorBorder = 2, kMwmDecorTitle = 8, kMwmDecorMenu = 16;

std::uint32_t initial_style(const WindowSpec& spec) {
    std::uint32_t style = kWsClipSiblings | kWsClipChildren;
    if (spec.dialog_frame) return style | kWsPopup | kWsDlgFrame | (spec.title.empty() ? 0 : kWsCaption);
    if (spec.has_border) return style | kWsOverlappedWindow;
    return style | kWsPopup;
}

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

WindowState* X11Platform::find(WindowHandle w) {
    auto it = windows_.find(static_cast<Window>(w));
    return it == windows_.end() ? nullptr : it->second.get();
}

WindowHandle X11Platform::create_window(const WindowSpec& spec) {
    Display* dpy = conn_->display();
    const int screen = conn_->screen();
    auto win = std::make_unique<WindowState>();
    win->size = {std::max(0, spec.rect.w), std::max(0, spec.rect.h)};
    win->background = spec.background;
    win->style = initial_style(spec);
    win->has_border = spec.has_border || spec.dialog_frame;

    XSetWindowAttributes attrs{};
    // No server-side background: exposed parts are refilled from the back
    // buffer at once, and a background pixel would only make them flash.
    attrs.background_pixmap = None;
    attrs.border_pixel = 0;
    attrs.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                       ButtonReleaseMask | PointerMotionMask | VisibilityChangeMask | FocusChangeMask;
    win->xid = XCreateWindow(dpy, conn_->root(), spec.rect.x, spec.rect.y, std::max(1, spec.rect.w),
                             std::max(1, spec.rect.h), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixmap | CWBorderPixel | CWEventMask, &attrs);
    Window xid = win->xid;

    Atom protocols[] = {conn_->atoms().wm_delete_window, conn_->atoms().net_wm_ping};
    XSetWMProtocols(dpy, xid, protocols, 2);
    XClassHint class_hint{const_cast<char*>("tavrin"), const_cast<char*>("Tavrin")};
    XSetClassHint(dpy, xid, &class_hint);
    set_cardinals(dpy, xid, conn_->atoms().net_wm_pid, XA_CARDINAL, {static_cast<long>(getpid())});
    set_title(static_cast<WindowHandle>(xid), spec.title);
    write_wm_hints(*win, spec);
    write_icons(xid, spec);

    win->buffer = std::make_unique<BackBuffer>(dpy, xid, DefaultVisual(dpy, screen), win->size, spec.background);
    WindowState& ref = *win;
    windows_[xid] = std::move(win);
    apply_cursor(ref);
    XFlush(dpy);
    return static_cast<WindowHandle>(xid);
}

void X11Platform::write_wm_hints(WindowState& win, const WindowSpec& spec) {
    Display* dpy = conn_->display();
    const Atoms& a = conn_->atoms();
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(dpy, win.xid, &hints);

    // The program places its windows itself; ask the window manager to keep
    // that place, and keep dialog frames from being resized.
    XSizeHints size{};
    size.flags = USPosition | USSize | PPosition | PSize;
    size.x = spec.rect.x;
    size.y = spec.rect.y;
    size.width = std::max(1, spec.rect.w);
    size.height = std::max(1, spec.rect.h);
    if (spec.dialog_frame) {
        size.flags |= PMinSize | PMaxSize;
        size.min_width = size.max_width = size.width;
        size.min_height = size.max_height = size.height;
    }
    XSetWMNormalHints(dpy, win.xid, &size);

    if (!spec.has_border || spec.dialog_frame) {
        long decorations = 0, functions = kMwmFuncMove | kMwmFuncClose;
        if (spec.dialog_frame)
            decorations = kMwmDecorBorder | (spec.title.empty() ? 0 : kMwmDecorTitle | kMwmDecorMenu);
        set_cardinals(dpy, win.xid, a.motif_wm_hints, a.motif_wm_hints,
                      {kMwmDecorations | (spec.dialog_frame ? kMwmFunctions : 0), functions, decorations, 0, 0});
    }
    set_cardinals(dpy, win.xid, a.net_wm_window_type, XA_ATOM,
                  {static_cast<long>(spec.dialog_frame ? a.net_wm_window_type_dialog : a.net_wm_window_type_normal)});
    if (!spec.show_in_taskbar)
        set_cardinals(dpy, win.xid, a.net_wm_state, XA_ATOM,
                      {static_cast<long>(a.net_wm_state_skip_taskbar), static_cast<long>(a.net_wm_state_skip_pager)});
}

void X11Platform::write_icons(Window xid, const WindowSpec& spec) {
    // _NET_WM_ICON: for each image its width, height, then straight ARGB
    // pixels, every value in a C long.
    std::vector<long> data;
    for (const Image* icon : spec.icons) {
        if (!icon || icon->width <= 0 || icon->height <= 0) continue;
        std::size_t count = static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height);
        if (icon->pixels.size() < count) continue;
        data.push_back(icon->width);
        data.push_back(icon->height);
        for (std::size_t i = 0; i < count; ++i) data.push_back(static_cast<long>(icon->pixels[i]));
    }
    if (!data.empty()) set_cardinals(conn_->display(), xid, conn_->atoms().net_wm_icon, XA_CARDINAL, data);
}

void X11Platform::set_title(WindowHandle w, std::string_view title) {
    Display* dpy = conn_->display();
    const Atoms& a = conn_->atoms();
    Window xid = static_cast<Window>(w);
    const std::string text(title);
    set_utf8_property(dpy, xid, a.net_wm_name, a.utf8_string, text);
    // Plain ASCII goes into WM_NAME as STRING so that every tool reads it;
    // anything else as UTF-8, which current tools understand.
    set_utf8_property(dpy, xid, XA_WM_NAME, is_ascii(text) ? XA_STRING : a.utf8_string, text);
    XFlush(dpy);
}

void X11Platform::destroy_window(WindowHandle w) {
    WindowState* win = find(w);
    if (!win) return;
    Display* dpy = conn_->display();
    if (win->cover) release_grabs(*win);
    win->buffer.reset();
    XDestroyWindow(dpy, win->xid);
    windows_.erase(win->xid);
    XFlush(dpy);
}

std::uint32_t X11Platform::window_style(WindowHandle w) {
    if (WindowState* win = find(w)) return win->style | (win->mapped ? kWsVisible : 0u);
    auto it = foreign_styles_.find(w);
    return it == foreign_styles_.end() ? 0u : it->second;
}

void X11Platform::set_window_style(WindowHandle w, std::uint32_t style) {
    // The style word is the program's record; the X side of being a child is
    // made by set_parent.
    if (WindowState* win = find(w)) win->style = style & ~kWsVisible;
    else foreign_styles_[w] = style;
}

void X11Platform::set_owner(WindowHandle w, WindowHandle owner) {
    Display* dpy = conn_->display();
    if (owner == 0) XDeleteProperty(dpy, static_cast<Window>(w), conn_->atoms().wm_transient_for);
    else XSetTransientForHint(dpy, static_cast<Window>(w), static_cast<Window>(owner));
    XFlush(dpy);
}

void X11Platform::set_window_cursor(WindowHandle w, const Cursor* cursor) {
    WindowState* win = find(w);
    if (!win) return;
    win->custom_cursor = cursor ? cursors_.for_image(*cursor) : None;
    apply_cursor(*win);
    XFlush(conn_->display());
}

void X11Platform::apply_cursor(WindowState& win) {
    // Inside a host the pointer is the host's to show or hide.
    if (win.hosted) {
        XUndefineCursor(conn_->display(), win.xid);
        return;
    }
    ::Cursor c = cursor_count_ < 0 ? cursors_.blank() : (win.custom_cursor ? win.custom_cursor : cursors_.arrow());
    XDefineCursor(conn_->display(), win.xid, c);
    if (win.black) win.black->set_cursor(c);
}

int X11Platform::show_cursor(bool show) {
    const bool was_hidden = cursor_count_ < 0;
    cursor_count_ += show ? 1 : -1;
    if (was_hidden != (cursor_count_ < 0)) {
        for (auto& [xid, win] : windows_) apply_cursor(*win);
        XFlush(conn_->display());
    }
    return cursor_count_;
}

}  // namespace tavrin::platform::x11
