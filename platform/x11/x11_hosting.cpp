// Drawing inside a screen-saver host's window: our window becomes its child,
// fills it and follows its size, selects no input (so every key, click and
// movement goes on to the host, which decides when to stop us) and shows
// the host's pointer. The host ends us with SIGTERM or by destroying its
// window.
#include "x11_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "termination.h"

namespace tavrin::platform::x11 {

namespace {
std::string hex_id(WindowHandle w) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(w));
    return text;
}
}  // namespace

Expected<void> X11Platform::attach_host(WindowHandle host) {
    Display* dpy = conn_->display();
    const Window target = host == kScreenWindow ? conn_->root() : static_cast<Window>(host);
    if (host <= 0 && host != kScreenWindow) return Error{"the host window " + std::to_string(host) + " does not exist"};
    ErrorTrap trap(dpy);
    XWindowAttributes attrs{};
    const bool found = XGetWindowAttributes(dpy, target, &attrs) != 0;
    // Its size changes and its end come to us from now on.
    if (found) XSelectInput(dpy, target, StructureNotifyMask);
    if (!found || trap.failed()) return Error{"the host window " + hex_id(host) + " does not exist"};
    // Only a window that shows pixels, on our screen, can hold our window:
    // the server refuses any other parent, and the show would then appear
    // outside its host as a window of its own.
    if (attrs.c_class == InputOnly)
        return Error{"the host window " + hex_id(host) + " is input-only: it cannot show a picture"};
    if (XScreenNumberOfScreen(attrs.screen) != conn_->screen())
        return Error{"the host window " + hex_id(host) + " is on another screen of the display"};
    host_ = target;
    host_size_ = {attrs.width, attrs.height};
    termination_fd_ = TerminationSignals::install().fd();
    return {};
}

void X11Platform::embed_in_host(WindowHandle w) {
    WindowState* win = find(w);
    if (!win || !host_) return;
    Display* dpy = conn_->display();
    win->hosted = true;
    win->embedded = true;
    hosted_child_ = win->xid;
    XSelectInput(dpy, win->xid, ExposureMask | StructureNotifyMask);
    apply_cursor(*win);
    if (host_ == conn_->root()) {
        // A child of the screen's window is a top-level window: keep window
        // managers from framing it.
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        XChangeWindowAttributes(dpy, win->xid, CWOverrideRedirect, &attrs);
    }
    XReparentWindow(dpy, win->xid, host_, 0, 0);
    fill_host(*win);
    XMapWindow(dpy, win->xid);
    XFlush(dpy);
}

PixelSize drawn_size(PixelSize window) {
    // A small host (a settings dialog's preview pane) shows the show as a
    // miniature of a whole screen: laid out for that screen and reduced, so
    // that nothing is cut at the host's edges.
    const PixelSize miniature = monitors::miniature_screen(window);
    if (miniature != window) return miniature;
    const std::int64_t area = static_cast<std::int64_t>(window.w) * window.h;
    if (area <= kMaxDrawnPixels) return window;
    const double scale = std::sqrt(static_cast<double>(kMaxDrawnPixels) / static_cast<double>(area));
    return {std::max(1, static_cast<int>(window.w * scale)), std::max(1, static_cast<int>(window.h * scale))};
}

void X11Platform::fill_host(WindowState& child) {
    const PixelSize window{std::max(1, host_size_.w), std::max(1, host_size_.h)};
    XMoveResizeWindow(conn_->display(), child.xid, 0, 0, static_cast<unsigned>(window.w),
                      static_cast<unsigned>(window.h));
    set_size(child, drawn_size(host_size_), true);
    if (child.buffer) child.buffer->show_on(window);
}

void X11Platform::on_host_event(const XEvent& ev) {
    WindowState* child = hosted_child_ ? find(static_cast<WindowHandle>(hosted_child_)) : nullptr;
    if (ev.type == ConfigureNotify) {
        host_size_ = {ev.xconfigure.width, ev.xconfigure.height};
        if (child) fill_host(*child);
    } else if (ev.type == DestroyNotify && child) {
        // Our window went with it; in case its own notice was lost, say so.
        Event e;
        e.type = EventType::Destroyed;
        e.window = static_cast<WindowHandle>(child->xid);
        queue_.push_back(e);
        forget(child->xid);
    }
}

bool X11Platform::take_termination_request() {
    if (termination_fd_ < 0 || !hosted_child_ || !find(static_cast<WindowHandle>(hosted_child_))) return false;
    if (!TerminationSignals::install().take()) return false;
    Event e;
    e.type = EventType::CloseRequest;
    e.window = static_cast<WindowHandle>(hosted_child_);
    queue_.push_back(e);
    return true;
}

}  // namespace tavrin::platform::x11
