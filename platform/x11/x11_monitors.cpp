// The full-screen cover on a desktop of several monitors: the show on the
// primary monitor, a black window on each of the others, and both kept in
// step when monitors come, go or move while the cover shows.
#include "x11_backend.h"

#include <algorithm>

namespace tavrin::platform::x11 {

void X11Platform::place_cover(WindowState& win) {
    Display* dpy = conn_->display();
    const monitors::CoverLayout layout = monitors_.layout();
    win.placed = layout.show;
    XMoveResizeWindow(dpy, win.xid, layout.show.x, layout.show.y, static_cast<unsigned>(std::max(1, layout.show.w)),
                      static_cast<unsigned>(std::max(1, layout.show.h)));
    set_size(win, {layout.show.w, layout.show.h}, true);
    if (!win.black) win.black = std::make_unique<BlackWindows>(dpy, conn_->root(), conn_->atoms().net_wm_pid);
    // Mapped before the cover is raised, so that the show stays on top
    // where a black window overlaps its monitor.
    win.black->place(layout.black, cursor_count_ < 0 ? cursors_.blank() : cursors_.arrow());
}

void X11Platform::on_monitors_changed() {
    for (auto& [xid, win] : windows_) {
        if (!win->cover || !win->mapped) continue;
        place_cover(*win);
        XRaiseWindow(conn_->display(), win->xid);
    }
    XFlush(conn_->display());
}

bool X11Platform::black_window_event(XEvent& ev) {
    for (auto& [xid, win] : windows_) {
        const PixelRect* at = win->black ? win->black->find(ev.xany.window) : nullptr;
        if (!at) continue;
        const int dx = at->x - win->placed.x, dy = at->y - win->placed.y;
        switch (ev.type) {
            case MotionNotify:
                ev.xmotion.x += dx;
                ev.xmotion.y += dy;
                break;
            case ButtonPress:
            case ButtonRelease:
                ev.xbutton.x += dx;
                ev.xbutton.y += dy;
                break;
            case VisibilityNotify:
                // A desktop window put over a black one: both go back on top.
                if (ev.xvisibility.state != VisibilityUnobscured && managed_window_above(ev.xany.window)) {
                    win->black->raise();
                    XRaiseWindow(conn_->display(), win->xid);
                }
                return true;
            case KeyPress:
            case KeyRelease: break;
            default: return true;
        }
        ev.xany.window = win->xid;
        return false;
    }
    return false;
}

}  // namespace tavrin::platform::x11
