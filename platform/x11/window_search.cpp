// Finding a top-level window by its title, whoever made it.
#include "x11_backend.h"

#include <X11/Xatom.h>

#include <deque>

namespace tavrin::platform::x11 {

namespace {

bool title_is(Display* dpy, const Atoms& a, Window w, std::string_view title) {
    auto net = text_property(dpy, w, a.net_wm_name, a.utf8_string);
    if (net && *net == title) return true;
    auto icccm = text_property(dpy, w, XA_WM_NAME, a.utf8_string);
    return icccm && *icccm == title;
}

// A reparenting window manager puts each client inside frame windows of its
// own; the client is the window below the frame that carries WM_STATE.
Window client_inside(Display* dpy, const Atoms& a, Window frame) {
    std::deque<Window> pending{frame};
    int visited = 0;
    while (!pending.empty() && visited < 256) {
        Window w = pending.front();
        pending.pop_front();
        ++visited;
        if (w != frame && has_property(dpy, w, a.wm_state)) return w;
        for (Window c : child_windows(dpy, w)) pending.push_back(c);
    }
    return 0;
}

}  // namespace

WindowHandle X11Platform::find_window(std::string_view title) {
    Display* dpy = conn_->display();
    const Atoms& a = conn_->atoms();
    // Windows come and go while we look; errors on vanished ones are ignored.
    ErrorTrap trap(dpy);
    std::vector<Window> tops = child_windows(dpy, conn_->root());
    WindowHandle found = 0;
    // XQueryTree lists children bottom to top; the topmost match wins.
    for (auto it = tops.rbegin(); it != tops.rend() && !found; ++it) {
        if (title_is(dpy, a, *it, title)) {
            found = static_cast<WindowHandle>(*it);
        } else if (has_property(dpy, *it, a.wm_state)) {
            continue;  // a client itself, not a frame
        } else if (Window client = client_inside(dpy, a, *it); client && title_is(dpy, a, client, title)) {
            found = static_cast<WindowHandle>(client);
        }
    }
    trap.failed();
    return found;
}

}  // namespace tavrin::platform::x11
