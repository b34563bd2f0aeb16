/*
 * Observer is a second, separate X client that creates plain windows and reads pixels, map state
 * and the window tree back from the server, so tests see what other programs see. X11Test makes
 * the platform in SetUp; the Observer member is built before that and throws if no display can be
 * opened, which fails the fixture before any test runs. pump_until and settle drive the platform's
 * event loop and append every event to events_, which count then filters by type and window.
 * shown_window chains these: it creates and shows through the platform, waits until the observer
 * finds the window viewable, then settles briefly.
 */
#include "x11_test_support.h"

#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace tavrin::platform::x11::testing {

// A null name makes Xlib use the DISPLAY environment variable, so the observer reaches the same
// server the platform uses.
Observer::Observer() : dpy_(XOpenDisplay(nullptr)) {
    if (!dpy_) throw std::runtime_error("no X display for the observer");
}

Observer::~Observer() { XCloseDisplay(dpy_); }

Window Observer::root() const { return DefaultRootWindow(dpy_); }

Window Observer::make_window(int x, int y, int w, int h, bool map) {
    // Border width 0 and border pixel 0, so the whole requested rectangle is the white background.
    Window win = XCreateSimpleWindow(dpy_, root(), x, y, w, h, 0, 0, WhitePixel(dpy_, DefaultScreen(dpy_)));
    if (map) XMapWindow(dpy_, win);
    // XSync waits until the server has made the window, so the platform, on its own connection,
    // can find it right away.
    XSync(dpy_, False);
    return win;
}

void Observer::destroy(Window w) {
    XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
}

std::vector<Rgb8> Observer::pixels(Window w, int x, int y, int width, int height) {
    std::vector<Rgb8> out;
    // XGetImage returns null when the area cannot be read, for example an unmapped window or a
    // rectangle outside it; the vector then stays empty.
    XImage* img = XGetImage(dpy_, w, x, y, width, height, AllPlanes, ZPixmap);
    if (!img) return out;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            unsigned long v = XGetPixel(img, i, j);
            // Reads each pixel as 0xRRGGBB in a 24-bit TrueColor visual, for example v = 0x010203
            // gives {1, 2, 3}.
            out.push_back(
                {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)});
        }
    }
    XDestroyImage(img);
    return out;
}

Rgb8 Observer::pixel(Window w, int x, int y) {
    auto p = pixels(w, x, y, 1, 1);
    // Channels read back are always 0 to 255, so {-1, -1, -1} can never equal a real colour and a
    // failed read fails any comparison.
    return p.empty() ? Rgb8{-1, -1, -1} : p[0];
}

bool Observer::viewable(Window w) {
    XWindowAttributes a{};
    // IsViewable needs the window and all its ancestors mapped; a failed attribute query also
    // gives false.
    return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
}

Window Observer::parent(Window w) {
    Window root_ret = 0, parent_ret = 0, *children = nullptr;
    unsigned int n = 0;
    // Gives 0 when the query fails, for example on a destroyed window; the child list is freed
    // because only the parent is wanted.
    if (!XQueryTree(dpy_, w, &root_ret, &parent_ret, &children, &n)) return 0;
    if (children) XFree(children);
    return parent_ret;
}

void X11Test::SetUp() {
    auto made = create_x11_platform();
    ASSERT_TRUE(made.ok()) << made.error().message;
    platform_ = std::move(made.value());
}

// done is checked before each wait, so a condition that already holds returns true without
// pumping; each wait lasts at most 20 ms, so the deadline is missed by little.
bool X11Test::pump_until(const std::function<bool()>& done, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Event e;
        if (platform_->next_event(e, 20)) events_.push_back(e);
    }
    return true;
}

void X11Test::settle(int ms) {
    // Flushes the observer's own requests to the server first, so the platform's answers to them
    // arrive during the pumping.
    XSync(observer_.dpy(), False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Pumps for the whole time whether or not events come, so late replies are still collected.
    while (std::chrono::steady_clock::now() < end) {
        Event e;
        if (platform_->next_event(e, 10)) events_.push_back(e);
    }
}

int X11Test::count(EventType type, WindowHandle w) const {
    int n = 0;
    for (const auto& e : events_)
        if (e.type == type && e.window == w) ++n;
    return n;
}

WindowHandle X11Test::shown_window(const PixelRect& rect, Rgb background) {
    WindowSpec spec;
    spec.title = "test window";
    spec.rect = rect;
    spec.background = background;
    WindowHandle w = p().create_window(spec);
    p().show_window(w, ShowState::Normal);
    // EXPECT rather than ASSERT: a window that never becomes viewable fails the test but is still
    // returned to the caller.
    EXPECT_TRUE(pump_until([&] { return observer_.viewable(static_cast<Window>(w)); }));
    settle(50);
    return w;
}

}  // namespace tavrin::platform::x11::testing
