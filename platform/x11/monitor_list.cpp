#include "monitor_list.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include "x11_connection.h"

namespace tavrin::platform::x11 {

MonitorWatch::MonitorWatch(Display* dpy, Window root) : dpy_(dpy), root_(root) {
    int opcode = 0, error_base = 0, major = 0, minor = 0;
    // Asked of the server first: the RandR library keeps a record of every
    // display it is asked about, and frees it at the end only when the
    // server has the extension.
    if (XQueryExtension(dpy, "RANDR", &opcode, &randr_event_, &error_base) &&
        XRRQueryExtension(dpy, &randr_event_, &error_base) && XRRQueryVersion(dpy, &major, &minor))
        randr_ = major > 1 || (major == 1 && minor >= 5);
    // Monitors plugged, unplugged or rearranged while the cover shows: the
    // screen changes, or (for monitors a user defines) the server tells of
    // a new configuration of the screen's window.
    if (randr_) XRRSelectInput(dpy, root, RRScreenChangeNotifyMask);
    XWindowAttributes attrs{};
    if (XGetWindowAttributes(dpy, root, &attrs)) XSelectInput(dpy, root, attrs.your_event_mask | StructureNotifyMask);
}

monitors::MonitorList MonitorWatch::list() {
    monitors::MonitorList out;
    if (randr_) {
        int n = 0;
        if (XRRMonitorInfo* m = XRRGetMonitors(dpy_, root_, True, &n)) {
            for (int i = 0; i < n; ++i) {
                out.rects.push_back({m[i].x, m[i].y, m[i].width, m[i].height});
                if (m[i].primary && out.primary < 0) out.primary = i;
            }
            XRRFreeMonitors(m);
        }
        if (!out.rects.empty()) return out;
    }
    int event_base = 0, error_base = 0;
    if (XineramaQueryExtension(dpy_, &event_base, &error_base) && XineramaIsActive(dpy_)) {
        int n = 0;
        if (XineramaScreenInfo* s = XineramaQueryScreens(dpy_, &n)) {
            // Xinerama names no primary: its first head is where a desktop
            // puts its panels, and the show goes there.
            for (int i = 0; i < n; ++i) out.rects.push_back({s[i].x_org, s[i].y_org, s[i].width, s[i].height});
            out.primary = n > 0 ? 0 : -1;
            XFree(s);
        }
    }
    return out;
}

monitors::CoverLayout MonitorWatch::layout() {
    const int screen = DefaultScreen(dpy_);
    return monitors::layout_cover(list(), {0, 0, DisplayWidth(dpy_, screen), DisplayHeight(dpy_, screen)});
}

bool MonitorWatch::is_change(XEvent& ev) {
    if (ev.type == ConfigureNotify && ev.xconfigure.window == root_) return true;
    if (!randr_ || ev.type != randr_event_ + RRScreenChangeNotify) return false;
    // Keeps Xlib's idea of the screen's size up to date.
    XRRUpdateConfiguration(&ev);
    return true;
}

void BlackWindows::place(const std::vector<PixelRect>& rects, ::Cursor cursor) {
    clear();
    const int screen = DefaultScreen(dpy_);
    for (const PixelRect& r : rects) {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        attrs.background_pixel = BlackPixel(dpy_, screen);
        attrs.cursor = cursor;
        attrs.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                           VisibilityChangeMask;
        Window xid = XCreateWindow(dpy_, root_, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), 0,
                                   CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel | CWCursor | CWEventMask, &attrs);
        XClassHint class_hint{const_cast<char*>("tavrin"), const_cast<char*>("Tavrin")};
        XSetClassHint(dpy_, xid, &class_hint);
        set_cardinals(dpy_, xid, pid_atom_, XA_CARDINAL, {static_cast<long>(getpid())});
        XMapRaised(dpy_, xid);
        shields_.push_back({xid, r});
    }
}

void BlackWindows::clear() {
    for (const Shield& s : shields_) XDestroyWindow(dpy_, s.xid);
    if (!shields_.empty()) XFlush(dpy_);
    shields_.clear();
}

void BlackWindows::set_cursor(::Cursor cursor) {
    for (const Shield& s : shields_) XDefineCursor(dpy_, s.xid, cursor);
}

void BlackWindows::raise() {
    for (const Shield& s : shields_) XRaiseWindow(dpy_, s.xid);
}

const PixelRect* BlackWindows::find(Window w) const {
    for (const Shield& s : shields_)
        if (s.xid == w) return &s.rect;
    return nullptr;
}

}  // namespace tavrin::platform::x11
