/*
 * Stands in for the platform in tests. Windows are entries in a map keyed by handles counted up
 * from 0x200001, and events come from a queue the test fills with post(). Waiting moves the
 * virtual clock forward instead of blocking. Painting records each draw call into ops through a
 * painter that keeps a clip stack. Window changes of size go through resize(), which posts Resized
 * only when the width or height differs. The audio player reads and writes a FakeAudio the test
 * also holds.
 */
#include "tavrin/platform/fake_platform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tavrin::platform {

namespace {

// Keeps a stack of clips whose bottom is the dirty rectangle; each pushed clip is intersected with
// the current top, so clips can only shrink as they nest.
class RecordingPainter final : public Painter {
public:
    RecordingPainter(std::vector<DrawOp>& ops, PixelRect dirty) : ops_(ops) { clips_.push_back(dirty); }
    void fill_rect(const PixelRect& r, Rgb color) override { add({DrawOp::Fill, r, color, {}, nullptr, {}}); }
    void draw_image(const Image& image, const PixelRect& dest, bool) override {
        // The image is recorded by address, so it must outlive any reading of ops; images record
        // no colour.
        add({DrawOp::Image, dest, 0, {}, &image, {}});
    }
    void draw_text(const TextBlock& t, const PixelRect& box) override {
        add({DrawOp::Text, box, t.color, t.utf8, nullptr, {}});
    }
    void draw_argb(const std::uint32_t*, int w, int h, int, int x, int y) override {
        // Only the destination rectangle is recorded; the pixels and their stride are ignored.
        add({DrawOp::Argb, {x, y, w, h}, 0, {}, nullptr, {}});
    }
    void push_clip(const PixelRect& r) override { clips_.push_back(intersect(clips_.back(), r)); }
    // The dirty rectangle at the bottom is never popped, so an unmatched pop_clip leaves it in
    // force instead of emptying the stack that add() reads with back().
    void pop_clip() override {
        if (clips_.size() > 1) clips_.pop_back();
    }

private:
    // Stamps the op with the clip in force and drops it when it lies wholly outside. Under clip
    // {40,40,100,100}, a fill at {0,0,50,50} is kept with that clip, while one at {200,200,10,10}
    // is not recorded.
    void add(DrawOp op) {
        op.clip = clips_.back();
        if (!intersect(op.rect, op.clip).empty()) ops_.push_back(std::move(op));
    }
    std::vector<DrawOp>& ops_;
    std::vector<PixelRect> clips_;
};

// Every call goes through the FakeAudio shared with the test, which scripts failures and the
// position. run_calls is counted before the failure check, so even a failed run lets
// current_position answer.
class ScriptedAudio final : public AudioPlayer {
public:
    explicit ScriptedAudio(std::shared_ptr<FakeAudio> a) : a_(std::move(a)) {}
    void set_file(const std::string& path) override { a_->file = path; }
    Expected<void> run() override {
        ++a_->run_calls;
        if (a_->run_fails) return Error{"cannot play " + a_->file};
        return {};
    }
    Expected<double> current_position() override {
        if (a_->position_fails || a_->run_calls == 0) return Error{"nothing to play"};
        return a_->position;
    }

private:
    std::shared_ptr<FakeAudio> a_;
};

}  // namespace

FakePlatform::FakePlatform() = default;

FakeWindow* FakePlatform::window(WindowHandle w) {
    auto it = windows.find(w);
    return it == windows.end() ? nullptr : &it->second;
}

// Scans every window, foreign and child ones included; the map's order makes the lowest matching
// handle win, and 0 means none.
WindowHandle FakePlatform::window_titled(const std::string& title) const {
    for (const auto& [h, w] : windows) {
        if (w.title == title) return h;
    }
    return 0;
}

// A foreign window is visible at once and does not reach on_create, which hears only of windows
// the program creates.
WindowHandle FakePlatform::add_foreign_window(const std::string& title, PixelRect rect) {
    WindowHandle h = next_handle_++;
    FakeWindow w;
    w.title = title;
    w.rect = rect;
    w.visible = true;
    w.foreign = true;
    windows[h] = w;
    return h;
}

// A timeout of 0 polls. A positive one, with nothing queued, moves the clock by the whole timeout.
// A negative one would wait forever in a test, so it throws. Queued events are returned without
// moving the clock.
bool FakePlatform::next_event(Event& out, int timeout_ms) {
    if (queue_.empty()) {
        // Waiting is instant: the virtual clock jumps to the end of the wait.
        if (timeout_ms > 0) now_ += timeout_ms;
        if (timeout_ms < 0) throw std::runtime_error("the program waits for input that nothing will send");
        return false;
    }
    out = queue_.front();
    queue_.pop_front();
    return true;
}

WindowHandle FakePlatform::create_window(const WindowSpec& spec) {
    // Handles only grow and are never reused, so a destroyed window's handle cannot come back as a
    // new one.
    WindowHandle h = next_handle_++;
    FakeWindow w;
    w.spec = spec;
    w.title = spec.title;
    w.rect = spec.rect;
    windows[h] = w;
    // Runs after the window is stored, so the callback can look it up through window().
    if (on_create) on_create(h);
    return h;
}

void FakePlatform::destroy_window(WindowHandle h) {
    if (windows.erase(h)) destroyed.push_back(h);
    if (std::erase(watched, h)) post({EventType::Destroyed, h});
    // Children go with their parent.
    std::vector<WindowHandle> children;
    for (const auto& [c, w] : windows) {
        if (w.parent == h) children.push_back(c);
    }
    for (WindowHandle c : children) {
        destroy_window(c);
        post({EventType::Destroyed, c});
    }
}

void FakePlatform::set_title(WindowHandle h, std::string_view title) {
    if (auto* w = window(h)) w->title = std::string(title);
}

void FakePlatform::resize(FakeWindow& w, WindowHandle h, PixelRect r) {
    // A move alone posts nothing; the Resized event carries the new width and height in its last
    // two fields.
    bool size_changed = r.w != w.rect.w || r.h != w.rect.h;
    w.rect = r;
    if (size_changed) post({EventType::Resized, h, 0, 0, 0, 0, 0, 0, r.w, r.h});
}

void FakePlatform::show_window(WindowHandle h, ShowState state) {
    auto* w = window(h);
    if (!w) return;
    w->visible = true;
    w->last_show = state;
    // Every show but NoActivate makes the window active.
    w->active = state != ShowState::NoActivate;
    if (state != ShowState::Maximized) return;
    // Maximizing fills the screen, which after attach_host is the host's size.
    resize(*w, h, {0, 0, screen.w, screen.h});
    if (input_after_start && !w->spec.has_border && !w->hosted) post({EventType::MissedInput, h});
}

void FakePlatform::hide_window(WindowHandle h) {
    if (auto* w = window(h)) w->visible = false;
}

PixelRect FakePlatform::window_rect(WindowHandle h) {
    auto* w = window(h);
    return w ? w->rect : PixelRect{};
}

Expected<PixelRect> FakePlatform::client_rect(WindowHandle h) {
    auto* w = window(h);
    if (!w) return Error{"no such window"};
    // The fake has no frames, so the client area is the window's full size at the origin.
    return PixelRect{0, 0, w->rect.w, w->rect.h};
}

WindowHandle FakePlatform::find_window(std::string_view title) {
    for (const auto& [h, w] : windows) {
        // Only top-level windows, those with no parent, are found.
        if (w.parent == 0 && w.title == title) return h;
    }
    return 0;
}

std::uint32_t FakePlatform::window_style(WindowHandle h) {
    auto* w = window(h);
    return w ? w->style : 0;
}

void FakePlatform::set_window_style(WindowHandle h, std::uint32_t style) {
    if (auto* w = window(h)) w->style = style;
}

bool FakePlatform::set_parent(WindowHandle child, WindowHandle parent) {
    auto* w = window(child);
    // An unknown child or parent fails and changes nothing; parent 0 detaches.
    if (!w || (parent != 0 && !window(parent))) return false;
    w->parent = parent;
    return true;
}

bool FakePlatform::watch_window(WindowHandle h) {
    if (!window(h)) return false;
    watched.push_back(h);
    return true;
}

void FakePlatform::set_owner(WindowHandle h, WindowHandle owner) {
    if (auto* w = window(h)) w->owner = owner;
}

void FakePlatform::set_window_pos(WindowHandle h, const PixelRect& r, bool show) {
    auto* w = window(h);
    if (!w) return;
    if (show) w->visible = true;
    resize(*w, h, r);
}

void FakePlatform::set_window_cursor(WindowHandle h, const Cursor* cursor) {
    if (auto* w = window(h)) w->cursor = cursor;
}

void FakePlatform::paint(WindowHandle, const PixelRect& dirty, const std::function<void(Painter&)>& draw) {
    paints.push_back(dirty);
    RecordingPainter p(ops, dirty);
    draw(p);
}

PixelSize FakePlatform::measure_text(const TextBlock& text, int wrap_width) {
    // Each character is the rounded point size in pixels wide, at least 1. With size 10, wrap
    // width 25 and "abc", c pushes current to 30, so a second line begins at 10; longest stays 20
    // and the result is {20, 40}.
    int per_char = std::max(1, static_cast<int>(std::lround(text.font.size_pt)));
    int lines = 1, longest = 0, current = 0;
    for (std::size_t i = 0; i < text.utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text.utf8[i]);
        if (c == '\n') {
            ++lines;
            current = 0;
            continue;
        }
        if (c == '\r' || (c & 0xC0) == 0x80) continue;  // count characters, not bytes
        current += per_char;
        if (wrap_width > 0 && current > wrap_width) {
            ++lines;
            current = per_char;
        }
        longest = std::max(longest, current);
    }
    // A line is twice the character width high.
    return {longest, lines * per_char * 2};
}

int FakePlatform::add_font_resource(const std::string& path) {
    fonts_added.push_back(path);
    return fonts_per_file;
}

Expected<void> FakePlatform::open_web_address(const std::string& address) {
    if (web_fails) return Error{"cannot start the browser"};
    web_addresses.push_back(address);
    return {};
}

Expected<void> FakePlatform::attach_host(WindowHandle h) {
    // The screen's own window keeps the current screen size; a real host window replaces it with
    // the host's size, so maximizing and embedding fill the host. An unknown handle fails and
    // leaves host unchanged.
    if (h != kScreenWindow) {
        auto* w = window(h);
        if (!w) return Error{"no host window " + std::to_string(h)};
        screen = {w->rect.w, w->rect.h};
    }
    host = h;
    return {};
}

void FakePlatform::embed_in_host(WindowHandle h) {
    auto* w = window(h);
    // Does nothing until a host is attached.
    if (!w || !host) return;
    w->parent = host == kScreenWindow ? 0 : host;
    w->hosted = true;
    w->visible = true;
    resize(*w, h, {0, 0, screen.w, screen.h});
}

void FakePlatform::resize_host(PixelSize size) {
    screen = size;
    // The host keeps its position; only its size follows.
    if (auto* w = window(host)) w->rect = {w->rect.x, w->rect.y, size.w, size.h};
    for (auto& [h, w] : windows) {
        // Hosted windows refill the new size, posting Resized where it changed.
        if (w.hosted) resize(w, h, {0, 0, size.w, size.h});
    }
}

void FakePlatform::request_termination() {
    for (auto& [h, w] : windows) {
        // Only hosted windows are asked to close; others are left as they are.
        if (w.hosted) post({EventType::CloseRequest, h});
    }
}

// Every player made shares the one FakeAudio, so what a test scripts holds for all of them.
std::unique_ptr<AudioPlayer> FakePlatform::create_audio_player() { return std::make_unique<ScriptedAudio>(audio); }

void FakePlatform::report_error(std::string_view message) { errors_reported.emplace_back(message); }

}  // namespace tavrin::platform
