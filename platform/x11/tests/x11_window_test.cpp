// Windows as other programs and the X server see them: titles, the cover,
// hosting inside another window, events, and requests on windows that do
// not exist.
#include <algorithm>

#include "x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace tavrin::platform::x11::testing {
namespace {

class WindowTest : public X11Test {};

// The observer's windows are left unmapped, so find_window must match windows that are not shown,
// and match the whole title exactly.
TEST_F(WindowTest, FindWindowMatchesExactTitlesOfAnyClient) {
    Display* other = observer_.dpy();
    // A window of another client titled only through WM_NAME (Latin-1 STRING),
    // one only through _NET_WM_NAME (UTF-8), and one of our own.
    Window legacy = observer_.make_window(0, 0, 50, 50, false);
    // XStoreName sets only WM_NAME, the Latin-1 title.
    XStoreName(other, legacy, "Lumarest/S");
    Window modern = observer_.make_window(0, 0, 50, 50, false);
    const std::string arabic = "سورة تافرين";
    // Only _NET_WM_NAME is set here, as 8-bit UTF8_STRING data, so the title must be read from
    // that property.
    XChangeProperty(other, modern, XInternAtom(other, "_NET_WM_NAME", False), XInternAtom(other, "UTF8_STRING", False),
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(arabic.data()),
                    static_cast<int>(arabic.size()));
    // Syncs so both titles are on the server before the platform looks for them.
    XSync(other, False);
    WindowSpec spec;
    spec.title = "Own title";
    spec.rect = {0, 0, 40, 40};
    WindowHandle own = p().create_window(spec);

    EXPECT_EQ(p().find_window("Lumarest/S"), static_cast<WindowHandle>(legacy));
    EXPECT_EQ(p().find_window(arabic), static_cast<WindowHandle>(modern));
    EXPECT_EQ(p().find_window("Own title"), own);
    // A prefix, a case change, a trailing space and an empty title must all give 0.
    for (const char* miss : {"Lumarest", "lumarest/s", "Lumarest/S ", ""}) EXPECT_EQ(p().find_window(miss), 0) << miss;

    p().set_title(own, "Lumarest/S");
    observer_.destroy(legacy);
    // Once the other window with this title is destroyed, only the renamed own window may match,
    // so a title found before must not be kept.
    EXPECT_EQ(p().find_window("Lumarest/S"), own);
}

TEST_F(WindowTest, MaximizedBorderlessWindowCoversTheScreenAndHoldsTheInput) {
    WindowSpec spec;
    spec.rect = {30, 40, 200, 100};
    spec.background = rgb(1, 2, 3);
    WindowHandle w = p().create_window(spec);
    p().show_window(w, ShowState::Maximized);
    const PixelSize screen = p().screen_size();
    // ASSERT, so a missing Resized event stops the test before the checks that read events_.
    ASSERT_TRUE(pump_until([&] { return count(EventType::Resized, w) >= 1; }));
    settle();

    // Exactly one Resized event even after further settling: the move to full screen is reported
    // once.
    EXPECT_EQ(count(EventType::Resized, w), 1);
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.front().width, screen.w);
    EXPECT_EQ(events_.front().height, screen.h);
    // The window rectangle is the whole screen, from the origin, not the rectangle in the spec.
    EXPECT_EQ(p().window_rect(w), (PixelRect{0, 0, screen.w, screen.h}));
    XWindowAttributes attrs{};
    ASSERT_TRUE(XGetWindowAttributes(observer_.dpy(), static_cast<Window>(w), &attrs));
    EXPECT_EQ(attrs.map_state, IsViewable);
    // override_redirect keeps the window manager from moving or decorating the window.
    EXPECT_TRUE(attrs.override_redirect);
    // The root pixel at the bottom-right corner of the screen shows the spec's background, so the
    // window reaches the corner.
    EXPECT_EQ(observer_.pixel(observer_.root(), screen.w - 1, screen.h - 1), (Rgb8{1, 2, 3}));

    // Nobody else can take the keyboard or the pointer away from it.
    EXPECT_EQ(XGrabKeyboard(observer_.dpy(), observer_.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
              AlreadyGrabbed);
    EXPECT_EQ(XGrabPointer(observer_.dpy(), observer_.root(), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                           CurrentTime),
              AlreadyGrabbed);
    // Once hidden, the grabs must be released, so the observer's keyboard grab succeeds.
    p().hide_window(w);
    settle(50);
    EXPECT_EQ(XGrabKeyboard(observer_.dpy(), observer_.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    // The grab is undone so it cannot disturb later tests on the same server.
    XUngrabKeyboard(observer_.dpy(), CurrentTime);
}

TEST_F(WindowTest, ACoverWhoseInputIsHeldElsewhereTakesItFromTheEventLoopOnceFreed) {
    // Another client holds both for a moment, as a menu would.
    Display* other = observer_.dpy();
    // The observer grabs the keyboard and pointer first, so the cover cannot have them when it is
    // shown.
    ASSERT_EQ(XGrabKeyboard(other, observer_.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    ASSERT_EQ(XGrabPointer(other, observer_.root(), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(other, False);
    WindowSpec spec;
    spec.rect = {0, 0, 50, 50};
    WindowHandle w = p().create_window(spec);
    // Returns at once instead of waiting for the grabs; they are retried
    // while the program goes on handling events.
    p().show_window(w, ShowState::Maximized);
    // The observer lets go only after show_window has returned, so the grabs must be taken later
    // from the event loop.
    XUngrabKeyboard(other, CurrentTime);
    XUngrabPointer(other, CurrentTime);
    XSync(other, False);
    // Probes by trying to grab both and undoing any grab it gets; true only when both are refused,
    // now that only the cover can hold them.
    auto held_by_cover = [&] {
        int k = XGrabKeyboard(other, observer_.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (k == GrabSuccess) XUngrabKeyboard(other, CurrentTime);
        int pt = XGrabPointer(other, observer_.root(), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        if (pt == GrabSuccess) XUngrabPointer(other, CurrentTime);
        XSync(other, False);
        return k == AlreadyGrabbed && pt == AlreadyGrabbed;
    };
    // Pumping events is what lets the platform retry its grabs.
    EXPECT_TRUE(pump_until(held_by_cover));
    p().hide_window(w);
}

TEST_F(WindowTest, HostedWindowFollowsItsHostAndReportsItsDestruction) {
    // A mapped 160 by 120 window of the observer, placed at 10, 10.
    Window host = observer_.make_window(10, 10, 160, 120);
    auto host_rect = p().client_rect(static_cast<WindowHandle>(host));
    ASSERT_TRUE(host_rect.ok());
    // client_rect works on a window of another client and gives its size from the origin, not its
    // position on the screen.
    EXPECT_EQ(*host_rect, (PixelRect{0, 0, 160, 120}));

    WindowSpec spec;
    spec.rect = {0, 0, 300, 200};
    WindowHandle w = p().create_window(spec);
    p().set_window_style(w, p().window_style(w) | WS_CHILD_BIT);
    EXPECT_TRUE(p().window_style(w) & WS_CHILD_BIT);
    // Watching the foreign host is what lets its later destruction be reported as an event.
    ASSERT_TRUE(p().watch_window(static_cast<WindowHandle>(host)));
    EXPECT_TRUE(p().set_parent(w, static_cast<WindowHandle>(host)));
    p().set_owner(w, static_cast<WindowHandle>(host));
    p().set_window_pos(w, *host_rect, true);
    ASSERT_TRUE(
        pump_until([&] { return observer_.viewable(static_cast<Window>(w)) && count(EventType::Resized, w) >= 1; }));
    settle();

    // On the server, the host is now the window's parent.
    EXPECT_EQ(observer_.parent(static_cast<Window>(w)), host);
    EXPECT_EQ(p().window_rect(w), (PixelRect{0, 0, 160, 120}));
    EXPECT_EQ(count(EventType::Resized, w), 1);
    Window transient_for = 0;
    // set_owner shows up as the WM_TRANSIENT_FOR hint naming the host.
    EXPECT_TRUE(XGetTransientForHint(observer_.dpy(), static_cast<Window>(w), &transient_for));
    EXPECT_EQ(transient_for, host);

    // Destroying a window on X also destroys its children, so both the host and the hosted window
    // must be reported destroyed once each.
    observer_.destroy(host);
    ASSERT_TRUE(pump_until([&] {
        return count(EventType::Destroyed, w) == 1 && count(EventType::Destroyed, static_cast<WindowHandle>(host)) == 1;
    }));
    // The destroyed child is no longer a window to the platform, and its rectangle can no longer
    // be read.
    EXPECT_FALSE(p().is_window(w));
    EXPECT_FALSE(p().client_rect(w).ok());
}

TEST_F(WindowTest, EveryClientSizeChangeGivesOneResizedEvent) {
    WindowHandle w = shown_window({0, 0, 100, 80}, rgb(0, 0, 0));
    // Events from showing are cleared so that only the resizes below are counted.
    events_.clear();
    // The window is already 100 by 80, so only the next two calls change its size and give an
    // event.
    p().set_window_pos(w, {0, 0, 100, 80}, false);  // same size: nothing
    p().set_window_pos(w, {5, 5, 140, 90}, false);
    p().set_window_pos(w, {5, 5, 100, 80}, false);
    ASSERT_TRUE(pump_until([&] { return count(EventType::Resized, w) >= 2; }));
    settle();
    ASSERT_EQ(count(EventType::Resized, w), 2);
    // The two events come in the order of the sizes: 140 first, then back to 100.
    EXPECT_EQ(events_[0].width, 140);
    EXPECT_EQ(events_[1].width, 100);

    // A size made by someone else is reported as well.
    XResizeWindow(observer_.dpy(), static_cast<Window>(w), 60, 50);
    XSync(observer_.dpy(), False);
    ASSERT_TRUE(pump_until([&] { return count(EventType::Resized, w) == 3; }));
    EXPECT_EQ(events_.back().width, 60);
    EXPECT_EQ(events_.back().height, 50);
}

TEST_F(WindowTest, AHostResizedFasterThanTheChildFollowsEndsAtItsLastSize) {
    // Many host sizes are read before the child's own reports come back:
    // the reports of sizes since replaced must not be taken for new ones.
    // (Sizes of 640x480 and more: a smaller host shows a miniature.)
    Window host = observer_.make_window(0, 0, 700, 500);
    // attach_host registers the observer's window as the host, and embed_in_host then places the
    // new window inside it.
    ASSERT_TRUE(p().attach_host(static_cast<WindowHandle>(host)).ok());
    WindowSpec spec;
    spec.rect = {0, 0, 700, 500};
    WindowHandle w = p().create_window(spec);
    p().embed_in_host(w);
    ASSERT_TRUE(pump_until([&] { return observer_.viewable(static_cast<Window>(w)); }));
    settle();
    // Forty resizes, each 7 pixels wider and 3 taller, end at 700 + 280 = 980 by 500 + 120 = 620.
    for (int i = 1; i <= 40; ++i) XResizeWindow(observer_.dpy(), host, 700 + 7 * i, 500 + 3 * i);
    XSync(observer_.dpy(), False);
    const PixelRect last{0, 0, 700 + 7 * 40, 500 + 3 * 40};
    auto last_resized = [&] {
        auto e = std::find_if(events_.rbegin(), events_.rend(),
                              [&](const Event& x) { return x.type == EventType::Resized && x.window == w; });
        return e != events_.rend() && e->width == last.w && e->height == last.h;
    };
    // The result is not asserted here; the checks below report what was reached.
    pump_until([&] { return *p().client_rect(w) == last && last_resized(); });
    settle();
    // The child must end at the last host size, not at one of the sizes replaced while its reports
    // were on their way.
    EXPECT_EQ(*p().client_rect(w), last);
    auto resized = std::find_if(events_.rbegin(), events_.rend(),
                                [&](const Event& e) { return e.type == EventType::Resized && e.window == w; });
    ASSERT_NE(resized, events_.rend());
    EXPECT_EQ((PixelSize{resized->width, resized->height}), (PixelSize{last.w, last.h}));
    XWindowAttributes attrs{};
    XGetWindowAttributes(observer_.dpy(), static_cast<Window>(w), &attrs);
    // The size the server holds for the child matches the last host size too.
    EXPECT_EQ((PixelSize{attrs.width, attrs.height}), (PixelSize{last.w, last.h}));
}

TEST_F(WindowTest, CloseRequestFromTheWindowManagerProtocol) {
    WindowHandle w = shown_window({0, 0, 50, 50}, rgb(0, 0, 0));
    // Builds the ClientMessage a window manager sends to ask a window to close: WM_PROTOCOLS,
    // format 32, and the WM_DELETE_WINDOW atom in the first data word.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = static_cast<Window>(w);
    ev.xclient.message_type = XInternAtom(observer_.dpy(), "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(observer_.dpy(), "WM_DELETE_WINDOW", False));
    // With an empty event mask, XSendEvent delivers the event to the client that created the
    // target window, here the platform.
    XSendEvent(observer_.dpy(), static_cast<Window>(w), False, NoEventMask, &ev);
    XSync(observer_.dpy(), False);
    EXPECT_TRUE(pump_until([&] { return count(EventType::CloseRequest, w) == 1; }));
}

TEST_F(WindowTest, AHostThatIsAlreadyGoneCannotBeWatchedOrEntered) {
    // The host is destroyed before anything uses it, so its id names no window.
    Window host = observer_.make_window(10, 10, 160, 120);
    observer_.destroy(host);
    WindowSpec spec;
    spec.rect = {0, 0, 30, 30};
    WindowHandle w = p().create_window(spec);
    EXPECT_FALSE(p().watch_window(static_cast<WindowHandle>(host)));
    EXPECT_FALSE(p().set_parent(w, static_cast<WindowHandle>(host)));
    // A failed set_parent must leave the window where it was, still valid.
    EXPECT_NE(observer_.parent(static_cast<Window>(w)), host);
    EXPECT_TRUE(p().is_window(w));
}

// Each call below on a window that does not exist must give false, an empty result or nothing,
// without ending the platform's connection to the server.
TEST_F(WindowTest, RequestsOnMissingWindowsAreHarmless) {
    const WindowHandle bogus = 0x7ffffff;
    EXPECT_FALSE(p().is_window(bogus));
    EXPECT_FALSE(p().is_window(0));
    EXPECT_FALSE(p().client_rect(bogus).ok());
    EXPECT_FALSE(p().client_rect(0).ok());
    WindowSpec spec;
    spec.rect = {0, 0, 30, 30};
    WindowHandle w = p().create_window(spec);
    EXPECT_FALSE(p().set_parent(w, bogus));
    EXPECT_FALSE(p().watch_window(bogus));
    p().set_owner(bogus, w);
    p().set_window_pos(bogus, {0, 0, 10, 10}, true);
    p().show_window(bogus, ShowState::Normal);
    p().hide_window(bogus);
    p().set_title(bogus, "x");
    p().destroy_window(bogus);
    // A missing window's rectangle is an empty PixelRect.
    EXPECT_EQ(p().window_rect(bogus), PixelRect{});
    settle(50);
    // After settling, the platform still answers for its own window, so none of the calls above
    // ended its connection.
    EXPECT_TRUE(p().is_window(w));  // still talking to the server
}

TEST_F(WindowTest, HiddenPointerCountAndBlankCursor) {
    WindowHandle w = shown_window({0, 0, 120, 120}, rgb(0, 0, 0));
    // Moves the pointer into the middle of the window, so the cursor read back is the one shown
    // over it.
    XWarpPointer(observer_.dpy(), None, static_cast<Window>(w), 0, 0, 0, 0, 60, 60);
    XSync(observer_.dpy(), False);
    auto cursor_is_blank = [&] {
        XFixesCursorImage* img = XFixesGetCursorImage(observer_.dpy());
        bool blank = true;
        // The cursor counts as blank when every pixel's top byte, its alpha, is 0; a failed read
        // counts as blank too.
        for (int i = 0; img && i < img->width * img->height; ++i) blank = blank && (img->pixels[i] >> 24) == 0;
        if (img) XFree(img);
        return blank;
    };
    EXPECT_FALSE(cursor_is_blank());
    // show_cursor returns a counter that false lowers and true raises, starting from 0: -1, -2,
    // -1, 0, 1, 0; the cursor is hidden while the counter is below 0.
    const int expected[] = {-1, -2, -1, 0, 1, 0};
    const bool shows[] = {false, false, true, true, true, false};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p().show_cursor(shows[i]), expected[i]);
        // Waits for the cursor to change; the check after it reports any failure with its step.
        pump_until([&] { return cursor_is_blank() == (expected[i] < 0); });
        EXPECT_EQ(cursor_is_blank(), expected[i] < 0) << "after step " << i;
    }

    // A custom pointer image, shown while the pointer is over the window.
    Cursor hand;
    hand.image.width = hand.image.height = 32;
    hand.image.pixels.assign(32 * 32, 0xFF0000FFu);
    hand.hot_x = 12;
    hand.hot_y = 1;
    // The custom cursor is 32 by 32 with its hot spot at 12, 1, and every pixel has 0xFF as its
    // top byte.
    p().set_window_cursor(w, &hand);
    pump_until([&] {
        XFixesCursorImage* shown = XFixesGetCursorImage(observer_.dpy());
        const bool ours = shown && shown->width == 32 && shown->xhot == 12;
        if (shown) XFree(shown);
        return ours;
    });
    XFixesCursorImage* img = XFixesGetCursorImage(observer_.dpy());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->xhot, 12);
    EXPECT_EQ(img->yhot, 1);
    // XFixes returns pixels as unsigned long, which can be wider than 32 bits, so only the low 32
    // bits are compared.
    EXPECT_EQ(img->pixels[0] & 0xFFFFFFFFu, 0xFF0000FFu);
    XFree(img);
}

}  // namespace
}  // namespace tavrin::platform::x11::testing
