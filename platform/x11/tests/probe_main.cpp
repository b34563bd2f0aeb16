// A small program that exercises the X11 backend from the outside, for the
// integration tests that drive it with xdotool and read the screen back.
//
//   platform_x11_probe window TITLE   a normal window; prints its id, then events
//   platform_x11_probe cover COLOR    a borderless window shown maximized, filled with
//                                     COLOR (rrggbb); prints its id and size, then events
//   platform_x11_probe child HOST     a window put inside window HOST the way a
//                                     preview is; exits 0 when HOST takes it down
//   platform_x11_probe find TITLE     prints the id find_window gives (0: none)
//   platform_x11_probe instances      prints 1 if another copy of this program runs, else 0
//
// Each event is printed on a line of its own as soon as it arrives.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tavrin/platform/x11_platform.h"

using namespace tavrin::platform;

namespace {

const char* type_name(EventType t) {
    switch (t) {
        case EventType::Resized: return "Resized";
        case EventType::MouseMove: return "MouseMove";
        case EventType::MouseDown: return "MouseDown";
        case EventType::MouseUp: return "MouseUp";
        case EventType::KeyDown: return "KeyDown";
        case EventType::KeyUp: return "KeyUp";
        case EventType::Char: return "Char";
        case EventType::CloseRequest: return "CloseRequest";
        case EventType::Destroyed: return "Destroyed";
        case EventType::MissedInput: return "MissedInput";
        default: return "None";
    }
}

void print_event(const Event& e) {
    std::printf("%s window=%lld x=%d y=%d button=%d shift=%d key=%d ch=%u w=%d h=%d\n", type_name(e.type),
                static_cast<long long>(e.window), e.x, e.y, e.button, e.shift, e.key, static_cast<unsigned>(e.ch),
                e.width, e.height);
    std::fflush(stdout);
}

void fill(Platform& p, WindowHandle w, Rgb color) {
    auto size = p.client_rect(w);
    if (!size) return;
    p.paint(w, *size, [&](Painter& painter) { painter.fill_rect(*size, color); });
}

// Prints events until the window is gone.
int event_loop(Platform& p, WindowHandle w, Rgb color) {
    Event e;
    while (p.next_event(e, -1)) {
        print_event(e);
        if (e.type == EventType::Resized && e.window == w) fill(p, w, color);
        if (e.type == EventType::Destroyed && e.window == w) return 0;
        if (e.type == EventType::CloseRequest) return 0;
    }
    return 1;
}

Rgb parse_color(const char* hex) {
    unsigned long v = std::strtoul(hex, nullptr, 16);
    return rgb(static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s window|cover|child|find|instances [arg]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const char* arg = argc > 2 ? argv[2] : "";
    auto made = create_x11_platform();
    if (!made) {
        std::fprintf(stderr, "%s\n", made.error().message.c_str());
        return 1;
    }
    Platform& p = *made.value();

    if (mode == "find") {
        std::printf("%lld\n", static_cast<long long>(p.find_window(arg)));
        return 0;
    }
    if (mode == "instances") {
        std::printf("%d\n", p.other_instance_running() ? 1 : 0);
        return 0;
    }
    // Every other mode is a running instance of the probe.
    p.begin_instance_start();
    p.end_instance_start();
    WindowSpec spec;
    spec.rect = {100, 100, 320, 200};
    spec.background = rgb(40, 40, 40);
    Rgb color = rgb(200, 60, 20);
    WindowHandle w = 0;
    if (mode == "window") {
        spec.title = arg;
        spec.has_border = true;
        spec.show_in_taskbar = true;
        w = p.create_window(spec);
        p.show_window(w, ShowState::Normal);
    } else if (mode == "cover") {
        color = parse_color(arg);
        w = p.create_window(spec);
        p.show_window(w, ShowState::Maximized);
        p.show_cursor(false);
    } else if (mode == "child") {
        const WindowHandle host = std::strtoll(arg, nullptr, 10);
        auto host_rect = p.client_rect(host);
        w = p.create_window(spec);
        p.set_title(w, "Preview");
        p.set_window_style(w, p.window_style(w) | WS_CHILD_BIT);
        p.set_parent(w, host);
        p.set_owner(w, host);
        PixelRect r = host_rect ? PixelRect{0, 0, host_rect->w, host_rect->h} : PixelRect{};
        p.set_window_pos(w, r, true);
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    fill(p, w, color);
    auto size = p.client_rect(w);
    std::printf("ready %lld %dx%d\n", static_cast<long long>(w), size ? size->w : 0, size ? size->h : 0);
    std::fflush(stdout);
    return event_loop(p, w, color);
}
