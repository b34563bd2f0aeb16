#pragma once
// A fake platform with an application on top, and virtual time: timers fire
// because a test advances the clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "tavrin/forms/application.h"
#include "tavrin/platform/fake_platform.h"

namespace tavrin::testing {

class FakeApp : public ::testing::Test {
public:
    FakeApp() : app(fake) {}

    // Moves time on by `ms`, stopping at every timer that falls due.
    void advance(std::int64_t ms) {
        std::int64_t target = fake.now_ms() + ms;
        app.pump();
        for (int guard = 0; guard < 1000000 && !app.ended(); ++guard) {
            auto due = app.next_due();
            if (!due || *due > target) break;
            fake.set_now(std::max(*due, fake.now_ms()));
            app.pump();
        }
        fake.set_now(target);
        app.pump();
    }

    platform::Event mouse(platform::EventType type, platform::WindowHandle w, int x, int y, int button = 0) {
        platform::Event e;
        e.type = type;
        e.window = w;
        e.x = x;
        e.y = y;
        e.button = button;
        return e;
    }
    platform::Event key(platform::EventType type, platform::WindowHandle w, int code, char32_t ch = 0) {
        platform::Event e;
        e.type = type;
        e.window = w;
        e.key = code;
        e.ch = ch;
        return e;
    }
    // A key as a keyboard gives it: down, its character, up.
    void press_key(platform::WindowHandle w, int code, char32_t ch) {
        fake.post(key(platform::EventType::KeyDown, w, code));
        if (ch) fake.post(key(platform::EventType::Char, w, 0, ch));
        fake.post(key(platform::EventType::KeyUp, w, code));
        app.pump();
    }

    platform::FakePlatform fake;
    forms::Application app;
};

}  // namespace tavrin::testing
