#pragma once
// Shared pieces of the backend's in-process tests: the platform under test,
// a second X connection that plays "another program" and reads the screen
// back, and waiting for events with a bound.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavrin/platform/platform.h"
#include "tavrin/platform/x11_platform.h"

#include <X11/Xlib.h>

namespace tavrin::platform::x11::testing {

using Rgb8 = std::array<int, 3>;

// Another client of the same X server.
class Observer final {
public:
    Observer();
    ~Observer();
    Display* dpy() const { return dpy_; }
    Window root() const;
    // A plain mapped top-level window of this client.
    Window make_window(int x, int y, int w, int h, bool map = true);
    void destroy(Window w);
    Rgb8 pixel(Window w, int x, int y);
    std::vector<Rgb8> pixels(Window w, int x, int y, int width, int height);
    bool viewable(Window w);
    Window parent(Window w);

private:
    Display* dpy_;
};

class X11Test : public ::testing::Test {
protected:
    void SetUp() override;
    Platform& p() { return *platform_; }

    // Pumps the platform's events until `done` says so or `timeout_ms` has
    // passed; every event seen is appended to `events_`.
    // Pumps events until `done` holds; false only after a wait that a hang
    // alone reaches, so that a busy machine does not fail a test.
    bool pump_until(const std::function<bool()>& done, int timeout_ms = 30000);
    // Pumps for a short while to let the server's answers arrive.
    void settle(int ms = 150);
    int count(EventType type, WindowHandle w) const;
    // Creates, shows and waits until the window can be read back.
    WindowHandle shown_window(const PixelRect& rect, Rgb background);

    std::unique_ptr<Platform> platform_;
    Observer observer_;
    std::vector<Event> events_;
};

constexpr Rgb8 rgb8(Rgb c) { return {red_of(c), green_of(c), blue_of(c)}; }

}  // namespace tavrin::platform::x11::testing
