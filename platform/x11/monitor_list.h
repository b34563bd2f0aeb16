#pragma once
// The monitors of an X screen: RandR's monitors where the server has them,
// Xinerama's heads where it has only those, else the screen alone; and the
// black windows that keep every monitor but the show's covered.
#include "tavrin/platform/platform.h"  // before X11 headers: Xlib #defines None

#include <X11/Xlib.h>

#include <vector>

#include "monitors/monitor_layout.h"

namespace tavrin::platform::x11 {

class MonitorWatch final {
public:
    MonitorWatch(Display* dpy, Window root);
    // Where a full-screen cover and its black windows go now.
    monitors::CoverLayout layout();
    // True for an event that says the monitors changed (it is consumed).
    bool is_change(XEvent& ev);

private:
    monitors::MonitorList list();
    Display* dpy_;
    Window root_;
    bool randr_ = false;  // RandR 1.5 or later: monitors, and their changes
    int randr_event_ = 0;
};

// Plain black windows over the other monitors, belonging to one cover:
// they stack below it, show the cover's pointer and hand input on to it.
class BlackWindows final {
public:
    // `pid_atom`: _NET_WM_PID, which tells tools whose windows they are.
    BlackWindows(Display* dpy, Window root, Atom pid_atom) : dpy_(dpy), root_(root), pid_atom_(pid_atom) {}
    ~BlackWindows() { clear(); }
    BlackWindows(const BlackWindows&) = delete;
    BlackWindows& operator=(const BlackWindows&) = delete;

    // Replaces the windows with one per rectangle, shown, with the cursor.
    void place(const std::vector<PixelRect>& rects, ::Cursor cursor);
    void clear();
    void set_cursor(::Cursor cursor);
    void raise();
    // The place of one of them on the screen; nullptr for another window.
    const PixelRect* find(Window w) const;

private:
    struct Shield {
        Window xid;
        PixelRect rect;
    };
    Display* dpy_;
    Window root_;
    Atom pid_atom_;
    std::vector<Shield> shields_;
};

}  // namespace tavrin::platform::x11
