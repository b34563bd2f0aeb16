#include "x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string_view>

#include "tavrin/core/utf8.h"

#include "tavrin/platform/report.h"

namespace tavrin::platform::x11 {

namespace {

std::atomic<std::uint64_t> g_errors{0};

// Windows of other processes (a preview host, a window found by title) may
// vanish at any moment; a request on them must not end the program.
int on_x_error(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

// The display itself has gone: nothing sensible can be drawn any more, so
// leave quietly with a failure status instead of Xlib's default abort.
int on_io_error(Display*) {
    write_error_line("the connection to the X display was lost");
    _exit(1);
}

Atom intern(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

}  // namespace

std::uint64_t x_error_count() { return g_errors.load(); }

std::unique_ptr<Connection> Connection::open() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return nullptr;
    return std::unique_ptr<Connection>(new Connection(dpy));
}

Connection::Connection(Display* dpy) : dpy_(dpy), screen_(DefaultScreen(dpy)), root_(RootWindow(dpy, screen_)) {
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_io_error);
    auto& a = atoms_;
    a.wm_protocols = intern(dpy, "WM_PROTOCOLS");
    a.wm_delete_window = intern(dpy, "WM_DELETE_WINDOW");
    a.wm_state = intern(dpy, "WM_STATE");
    a.wm_transient_for = XA_WM_TRANSIENT_FOR;
    a.utf8_string = intern(dpy, "UTF8_STRING");
    a.net_wm_name = intern(dpy, "_NET_WM_NAME");
    a.net_wm_icon = intern(dpy, "_NET_WM_ICON");
    a.net_wm_pid = intern(dpy, "_NET_WM_PID");
    a.net_wm_user_time = intern(dpy, "_NET_WM_USER_TIME");
    a.net_wm_ping = intern(dpy, "_NET_WM_PING");
    a.net_wm_state = intern(dpy, "_NET_WM_STATE");
    a.net_wm_state_skip_taskbar = intern(dpy, "_NET_WM_STATE_SKIP_TASKBAR");
    a.net_wm_state_skip_pager = intern(dpy, "_NET_WM_STATE_SKIP_PAGER");
    a.net_wm_state_fullscreen = intern(dpy, "_NET_WM_STATE_FULLSCREEN");
    a.net_wm_state_above = intern(dpy, "_NET_WM_STATE_ABOVE");
    a.net_wm_window_type = intern(dpy, "_NET_WM_WINDOW_TYPE");
    a.net_wm_window_type_normal = intern(dpy, "_NET_WM_WINDOW_TYPE_NORMAL");
    a.net_wm_window_type_dialog = intern(dpy, "_NET_WM_WINDOW_TYPE_DIALOG");
    a.net_active_window = intern(dpy, "_NET_ACTIVE_WINDOW");
    a.net_supporting_wm_check = intern(dpy, "_NET_SUPPORTING_WM_CHECK");
    a.motif_wm_hints = intern(dpy, "_MOTIF_WM_HINTS");
}

Connection::~Connection() { XCloseDisplay(dpy_); }

bool Connection::window_manager_running() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, root_, atoms_.net_supporting_wm_check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    bool found = type == XA_WINDOW && count == 1 && data;
    if (data) XFree(data);
    return found;
}

ErrorTrap::ErrorTrap(Display* dpy) : dpy_(dpy), start_(g_errors.load()) {}

bool ErrorTrap::failed() {
    XSync(dpy_, False);
    return g_errors.load() != start_;
}

void set_utf8_property(Display* dpy, Window w, Atom property, Atom utf8, const std::string& text) {
    XChangeProperty(dpy, w, property, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
}

void set_cardinals(Display* dpy, Window w, Atom property, Atom type, const std::vector<long>& values) {
    // Format-32 property data travels as an array of C longs, whatever their size.
    XChangeProperty(dpy, w, property, type, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

std::optional<std::string> text_property(Display* dpy, Window w, Atom property, Atom utf8) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after, &data) !=
        Success)
        return std::nullopt;
    std::optional<std::string> out;
    if (data && format == 8) {
        // STRING is Latin-1; UTF8_STRING and COMPOUND_TEXT are taken as bytes
        // (an ASCII title reads the same in all of them).
        if (type == XA_STRING) out = core::latin1_to_utf8(std::string_view(reinterpret_cast<const char*>(data), count));
        else if (type == utf8 || type != None) out = std::string(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
    return out;
}

bool has_property(Display* dpy, Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data) !=
        Success)
        return false;
    if (data) XFree(data);
    return type != None;
}

std::vector<Window> child_windows(Display* dpy, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return out;
    out.assign(children, children + n);
    if (children) XFree(children);
    return out;
}

Window parent_window(Display* dpy, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    return parent;
}

}  // namespace tavrin::platform::x11
