// Reading X events and turning them into the program's events.
#include "x11_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "keymap.h"
#include "posix/process_info.h"

namespace tavrin::platform::x11 {

using posix::monotonic_ms;

namespace {

int shift_state(unsigned int state) {
    return ((state & ShiftMask) ? 1 : 0) | ((state & ControlMask) ? 2 : 0) | ((state & Mod1Mask) ? 4 : 0);
}

// X numbers buttons left 1, middle 2, right 3 (4 to 7 are wheel steps).
int program_button(unsigned int button) {
    switch (button) {
        case Button1: return 1;
        case Button2: return 4;
        case Button3: return 2;
        default: return 0;
    }
}

}  // namespace

bool X11Platform::next_event(Event& out, int timeout_ms) {
    Display* dpy = conn_->display();
    const std::int64_t deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
    for (;;) {
        const bool pending = service_pending();
        if (!queue_.empty()) {
            out = queue_.front();
            queue_.pop_front();
            return true;
        }
        // XPending flushes our requests and reads whatever the server sent.
        if (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            translate(ev);
            continue;
        }
        if (take_termination_request()) continue;
        int wait = -1;
        if (deadline >= 0) {
            std::int64_t left = deadline - monotonic_ms();
            if (left <= 0) return false;
            wait = static_cast<int>(left);
        }
        // Pending grabs and withdrawals are tried again every few ms.
        if (pending) wait = wait < 0 ? 20 : std::min(wait, 20);
        present_exposed();
        if (XPending(dpy) > 0) continue;
        pollfd p[2] = {{conn_->fd(), POLLIN, 0}, {termination_fd_, POLLIN, 0}};
        if (poll(p, termination_fd_ >= 0 ? 2 : 1, wait) < 0 && errno != EINTR) return false;
    }
}

void X11Platform::translate(XEvent& ev) {
    const Atoms& a = conn_->atoms();
    if (host_ && ev.xany.window == host_) return on_host_event(ev);
    if (monitors_.is_change(ev)) return on_monitors_changed();
    if (black_window_event(ev)) return;
    if (ev.type == DestroyNotify) {
        // Also when the window went with its parent (a preview host closing).
        Window gone = ev.xdestroywindow.window;
        if (watched_.erase(gone)) {
            Event e;
            e.type = EventType::Destroyed;
            e.window = static_cast<WindowHandle>(gone);
            queue_.push_back(e);
            return;
        }
        if (windows_.count(gone)) {
            Event e;
            e.type = EventType::Destroyed;
            e.window = static_cast<WindowHandle>(gone);
            queue_.push_back(e);
            forget(gone);
        }
        return;
    }
    WindowState* win = find(static_cast<WindowHandle>(ev.xany.window));
    if (!win) return;
    Event e;
    e.window = static_cast<WindowHandle>(win->xid);
    switch (ev.type) {
        case Expose: on_expose(*win, ev.xexpose); return;
        case ConfigureNotify: on_configure(*win, ev.xconfigure); return;
        case MapNotify:
            win->mapped = true;
            if (win->focus_on_map) {
                win->focus_on_map = false;
                XSetInputFocus(conn_->display(), win->xid, RevertToParent, CurrentTime);
            }
            return;
        case UnmapNotify: win->mapped = false; return;
        case VisibilityNotify:
            // A window of the desktop was put over the cover: it goes back on top.
            if (win->cover && ev.xvisibility.state != VisibilityUnobscured && managed_window_above(win->xid))
                XRaiseWindow(conn_->display(), win->xid);
            return;
        case MotionNotify:
            e.type = EventType::MouseMove;
            e.x = ev.xmotion.x;
            e.y = ev.xmotion.y;
            e.shift = shift_state(ev.xmotion.state);
            break;
        case ButtonPress:
        case ButtonRelease:
            e.button = program_button(ev.xbutton.button);
            if (!e.button) return;
            e.type = ev.type == ButtonPress ? EventType::MouseDown : EventType::MouseUp;
            e.x = ev.xbutton.x;
            e.y = ev.xbutton.y;
            e.shift = shift_state(ev.xbutton.state);
            break;
        case KeyPress:
        case KeyRelease: on_key(*win, ev.xkey, ev.type == KeyPress); return;
        case ClientMessage:
            if (ev.xclient.message_type != a.wm_protocols) return;
            if (static_cast<Atom>(ev.xclient.data.l[0]) == a.net_wm_ping) {
                ev.xclient.window = conn_->root();
                XSendEvent(conn_->display(), conn_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                           &ev);
                return;
            }
            if (static_cast<Atom>(ev.xclient.data.l[0]) != a.wm_delete_window) return;
            e.type = EventType::CloseRequest;
            break;
        default: return;
    }
    queue_.push_back(e);
}

void X11Platform::on_key(WindowState& win, XKeyEvent& ev, bool down) {
    char text[16];
    KeySym sym = NoSymbol;
    int n = XLookupString(&ev, text, sizeof text, &sym, nullptr);
    // The key code follows the key's place on a US layout, as Windows does:
    // take the first group's unshifted symbol, whatever layout is active.
    KeySym base = XkbKeycodeToKeysym(conn_->display(), static_cast<KeyCode>(ev.keycode), 0, 0);
    Event e;
    e.window = static_cast<WindowHandle>(win.xid);
    e.type = down ? EventType::KeyDown : EventType::KeyUp;
    e.key = virtual_key(base);
    if (!e.key) e.key = virtual_key(sym);
    e.shift = shift_state(ev.state);
    queue_.push_back(e);
    if (!down || (ev.state & Mod1Mask)) return;

    char32_t ch = key_char(sym);
    if (!ch && n == 1) ch = static_cast<unsigned char>(text[0]);
    if ((ev.state & ControlMask) && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) ch &= 0x1f;
    if (!ch) return;
    Event c;
    c.window = e.window;
    c.type = EventType::Char;
    c.ch = ch;
    c.shift = e.shift;
    queue_.push_back(c);
}

void X11Platform::on_configure(WindowState& win, const XConfigureEvent& ev) {
    if (ev.window != win.xid) return;
    // A report made before the server took our latest resize describes a
    // size already replaced (a host resized many times a second sends many
    // before ours come back); that resize's own report follows.
    if (ev.serial < win.resize_serial) return;
    if (win.hosted && win.buffer) win.buffer->show_on({ev.width, ev.height});
    const PixelSize got = win.hosted ? drawn_size({ev.width, ev.height}) : PixelSize{ev.width, ev.height};
    const PixelSize shown{std::max(1, win.size.w), std::max(1, win.size.h)};
    if (got != shown) set_size(win, got, false);
}

void X11Platform::on_expose(WindowState& win, const XExposeEvent& ev) {
    PixelRect r{ev.x, ev.y, ev.width, ev.height};
    if (win.buffer) r = win.buffer->picture_area(r);
    win.exposed = win.exposed.empty() ? r : unite(win.exposed, r);
}

void X11Platform::present_exposed() {
    for (auto& [xid, win] : windows_) {
        if (win->exposed.empty()) continue;
        if (win->buffer) win->buffer->present(win->exposed);
        win->exposed = {};
    }
}

bool X11Platform::managed_window_above(Window xid) {
    // Only ordinary windows count. Another override-redirect window above
    // (a second cover, a menu) is left alone, or two covers would raise
    // themselves over each other for ever.
    Display* dpy = conn_->display();
    ErrorTrap trap(dpy);
    std::vector<Window> stack = child_windows(dpy, conn_->root());  // bottom to top
    auto self = std::find(stack.begin(), stack.end(), xid);
    if (self == stack.end()) return false;
    for (auto it = self + 1; it != stack.end(); ++it) {
        XWindowAttributes attrs{};
        if (XGetWindowAttributes(dpy, *it, &attrs) && attrs.map_state == IsViewable && !attrs.override_redirect)
            return true;
    }
    trap.failed();
    return false;
}

void X11Platform::forget(Window xid) { windows_.erase(xid); }

}  // namespace tavrin::platform::x11
