// Showing, placing and re-parenting windows, and the full-screen cover.
#include "x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "posix/process_info.h"

namespace tavrin::platform::x11 {

using posix::monotonic_ms;

namespace {
PixelSize x_size(PixelSize s) { return {std::max(1, s.w), std::max(1, s.h)}; }
}  // namespace

void X11Platform::set_size(WindowState& win, PixelSize size, bool requested) {
    // Called right after the request that asked for the size.
    if (requested) win.resize_serial = NextRequest(conn_->display()) - 1;
    if (size == win.size) return;
    win.size = size;
    if (win.buffer) win.buffer->resize(size);
    Event e;
    e.type = EventType::Resized;
    e.window = static_cast<WindowHandle>(win.xid);
    e.width = size.w;
    e.height = size.h;
    queue_.push_back(e);
}

void X11Platform::show_window(WindowHandle w, ShowState state) {
    WindowState* win = find(w);
    Display* dpy = conn_->display();
    if (!win) {
        XMapWindow(dpy, static_cast<Window>(w));
        XFlush(dpy);
        return;
    }
    if (state == ShowState::Maximized && !win->has_border) {
        enter_cover(*win);
    } else if (state == ShowState::Maximized) {
        PixelSize screen = screen_size();
        XMoveResizeWindow(dpy, win->xid, 0, 0, screen.w, screen.h);
        set_size(*win, screen, true);
        XMapRaised(dpy, win->xid);
        activate(*win);
    } else if (state == ShowState::NoActivate) {
        // A user time of 0 tells an EWMH window manager not to give it the focus.
        set_cardinals(dpy, win->xid, conn_->atoms().net_wm_user_time, XA_CARDINAL, {0});
        XMapWindow(dpy, win->xid);
    } else {
        XMapRaised(dpy, win->xid);
        activate(*win);
    }
    XFlush(dpy);
}

void X11Platform::activate(WindowState& win) {
    Display* dpy = conn_->display();
    if (conn_->window_manager_running()) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = win.xid;
        ev.xclient.message_type = conn_->atoms().net_active_window;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1;  // from an application
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, conn_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    }
    // The focus can only go to a viewable window: set it when the map arrives.
    if (win.mapped) XSetInputFocus(dpy, win.xid, RevertToParent, CurrentTime);
    else win.focus_on_map = true;
}

void X11Platform::enter_cover(WindowState& win) {
    if (win.mapped && !win.cover) {
        // A window the window manager already manages must be withdrawn before
        // it can become override-redirect, or the manager keeps its frame.
        // The manager takes a moment; the event loop goes on meanwhile.
        XUnmapWindow(conn_->display(), win.xid);
        XFlush(conn_->display());
        win.mapped = false;
        win.withdraw_until = monotonic_ms() + 500;
        return;
    }
    finish_cover(win);
}

void X11Platform::finish_cover(WindowState& win) {
    Display* dpy = conn_->display();
    const Atoms& a = conn_->atoms();
    win.withdraw_until = 0;
    // Override-redirect takes the window out of any window manager's hands:
    // no frame, no placement, and it stacks above managed windows when raised.
    // The same path works on a bare X server, where nobody else would place it.
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    XChangeWindowAttributes(dpy, win.xid, CWOverrideRedirect, &attrs);
    set_cardinals(dpy, win.xid, a.net_wm_state, XA_ATOM,
                  {static_cast<long>(a.net_wm_state_fullscreen), static_cast<long>(a.net_wm_state_above)});
    place_cover(win);
    XMapRaised(dpy, win.xid);
    // Asked in the same round trip as the map: input from here on reaches
    // the cover, input before it since the start went elsewhere.
    if (input_since_start()) {
        Event e;
        e.type = EventType::MissedInput;
        e.window = static_cast<WindowHandle>(win.xid);
        queue_.push_back(e);
    }
    XSync(dpy, False);
    win.cover = true;
    win.mapped = true;
    grab_input(win);
}

void X11Platform::grab_input(WindowState& win) {
    // Another client may hold a grab for a moment (a menu, a key being held):
    // keep trying for a while from the event loop rather than run without
    // the keyboard, and without holding up the program meanwhile.
    win.keyboard_grabbed = win.pointer_grabbed = false;
    win.grab_until = monotonic_ms() + 1000;
    try_grab(win);
    XSetInputFocus(conn_->display(), win.xid, RevertToParent, CurrentTime);
    XFlush(conn_->display());
}

bool X11Platform::try_grab(WindowState& win) {
    Display* dpy = conn_->display();
    if (!win.keyboard_grabbed)
        win.keyboard_grabbed =
            XGrabKeyboard(dpy, win.xid, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (!win.pointer_grabbed)
        win.pointer_grabbed = XGrabPointer(dpy, win.xid, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                           GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    const bool done = (win.keyboard_grabbed && win.pointer_grabbed) || monotonic_ms() >= win.grab_until;
    if (done) win.grab_until = 0;
    return done;
}

void X11Platform::release_grabs(WindowState& win) {
    Display* dpy = conn_->display();
    XUngrabKeyboard(dpy, CurrentTime);
    XUngrabPointer(dpy, CurrentTime);
    win.grab_until = 0;
    win.withdraw_until = 0;
    win.keyboard_grabbed = win.pointer_grabbed = false;
    if (win.black) win.black->clear();
}

bool X11Platform::service_pending() {
    bool pending = false;
    const std::int64_t now = monotonic_ms();
    for (auto& [xid, win] : windows_) {
        if (win->withdraw_until &&
            (now >= win->withdraw_until || parent_window(conn_->display(), xid) == conn_->root()))
            finish_cover(*win);
        if (win->grab_until && try_grab(*win)) XFlush(conn_->display());
        pending = pending || win->withdraw_until || win->grab_until;
    }
    return pending;
}

void X11Platform::hide_window(WindowHandle w) {
    Display* dpy = conn_->display();
    WindowState* win = find(w);
    if (win && win->cover) release_grabs(*win);
    XUnmapWindow(dpy, static_cast<Window>(w));
    if (win) win->mapped = false;
    XFlush(dpy);
}

PixelRect X11Platform::window_rect(WindowHandle w) {
    Display* dpy = conn_->display();
    ErrorTrap trap(dpy);
    XWindowAttributes attrs{};
    if (w == 0 || !XGetWindowAttributes(dpy, static_cast<Window>(w), &attrs) || trap.failed()) return {};
    PixelRect r{attrs.x, attrs.y, attrs.width, attrs.height};
    WindowState* win = find(w);
    if (win) {
        r.w = win->size.w;
        r.h = win->size.h;
        // A top-level window may sit inside a window manager's frame: report
        // its place on the screen, which is its parent's coordinates.
        if (!win->embedded) {
            Window child = 0;
            XTranslateCoordinates(dpy, win->xid, conn_->root(), 0, 0, &r.x, &r.y, &child);
        }
    }
    return r;
}

bool X11Platform::is_window(WindowHandle w) {
    if (w <= 0) return false;
    Display* dpy = conn_->display();
    ErrorTrap trap(dpy);
    XWindowAttributes attrs{};
    return XGetWindowAttributes(dpy, static_cast<Window>(w), &attrs) && !trap.failed();
}

Expected<PixelRect> X11Platform::client_rect(WindowHandle w) {
    if (WindowState* win = find(w)) return PixelRect{0, 0, win->size.w, win->size.h};
    Display* dpy = conn_->display();
    ErrorTrap trap(dpy);
    XWindowAttributes attrs{};
    if (w <= 0 || !XGetWindowAttributes(dpy, static_cast<Window>(w), &attrs) || trap.failed())
        return Error{"no window " + std::to_string(w)};
    return PixelRect{0, 0, attrs.width, attrs.height};
}

bool X11Platform::set_parent(WindowHandle child, WindowHandle parent) {
    Display* dpy = conn_->display();
    Window target = parent ? static_cast<Window>(parent) : conn_->root();
    // A parent of another program may have gone a moment ago: the server
    // then refuses the request, and the child must not be taken for placed.
    ErrorTrap trap(dpy);
    XReparentWindow(dpy, static_cast<Window>(child), target, 0, 0);
    if (trap.failed()) return false;
    if (WindowState* win = find(child)) win->embedded = parent != 0;
    return true;
}

bool X11Platform::watch_window(WindowHandle w) {
    if (w <= 0) return false;
    if (find(w)) return true;
    Display* dpy = conn_->display();
    ErrorTrap trap(dpy);
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(dpy, static_cast<Window>(w), &attrs) || trap.failed()) return false;
    // Our own selection on another client's window: its DestroyNotify comes
    // to us too. A window that went between the two requests fails here.
    XSelectInput(dpy, static_cast<Window>(w), attrs.your_event_mask | StructureNotifyMask);
    if (trap.failed()) return false;
    watched_.insert(static_cast<Window>(w));
    return true;
}

void X11Platform::set_window_pos(WindowHandle w, const PixelRect& r, bool show) {
    Display* dpy = conn_->display();
    const PixelSize size{std::max(0, r.w), std::max(0, r.h)};
    const PixelSize xs = x_size(size);
    XMoveResizeWindow(dpy, static_cast<Window>(w), r.x, r.y, static_cast<unsigned>(xs.w), static_cast<unsigned>(xs.h));
    WindowState* win = find(w);
    if (win) set_size(*win, size, true);
    if (show) {
        set_cardinals(dpy, static_cast<Window>(w), conn_->atoms().net_wm_user_time, XA_CARDINAL, {0});
        XMapWindow(dpy, static_cast<Window>(w));
    }
    XFlush(dpy);
}

}  // namespace tavrin::platform::x11
