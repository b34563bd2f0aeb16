#pragma once
// The connection to the X server: the display, the atoms the backend uses,
// the error handlers that keep X errors from ending the process, and small
// helpers for window properties.
#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::platform::x11 {

struct Atoms {
    Atom wm_protocols, wm_delete_window, wm_state, wm_transient_for;
    Atom utf8_string, net_wm_name, net_wm_icon, net_wm_pid, net_wm_user_time, net_wm_ping;
    Atom net_wm_state, net_wm_state_skip_taskbar, net_wm_state_skip_pager;
    Atom net_wm_state_fullscreen, net_wm_state_above;
    Atom net_wm_window_type, net_wm_window_type_normal, net_wm_window_type_dialog;
    Atom net_active_window, net_supporting_wm_check, motif_wm_hints;
};

class Connection final {
public:
    // nullptr when no display can be opened.
    static std::unique_ptr<Connection> open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return dpy_; }
    int screen() const { return screen_; }
    Window root() const { return root_; }
    const Atoms& atoms() const { return atoms_; }
    int fd() const { return ConnectionNumber(dpy_); }

    // True when an EWMH window manager announces itself on the root window.
    bool window_manager_running();

private:
    explicit Connection(Display* dpy);
    Display* dpy_;
    int screen_;
    Window root_;
    Atoms atoms_{};
};

// Counts the X errors raised by requests made while it lives. `failed()`
// waits for the server to answer everything sent so far.
class ErrorTrap final {
public:
    explicit ErrorTrap(Display* dpy);
    bool failed();

private:
    Display* dpy_;
    std::uint64_t start_;
};

// Total number of X errors seen by the handler so far.
std::uint64_t x_error_count();

// Properties.
void set_utf8_property(Display* dpy, Window w, Atom property, Atom utf8, const std::string& text);
void set_cardinals(Display* dpy, Window w, Atom property, Atom type, const std::vector<long>& values);
std::optional<std::string> text_property(Display* dpy, Window w, Atom property, Atom utf8);
bool has_property(Display* dpy, Window w, Atom property);
std::vector<Window> child_windows(Display* dpy, Window w);
Window parent_window(Display* dpy, Window w);

}  // namespace tavrin::platform::x11
