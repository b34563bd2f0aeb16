#pragma once
// A platform for unit tests: windows are records, time is virtual, input is
// queued by the test, drawing is recorded as a list of operations.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tavrin/platform/platform.h"

namespace tavrin::platform {

struct FakeWindow {
    WindowSpec spec;
    std::string title;
    PixelRect rect;
    bool visible = false;
    bool active = false;
    ShowState last_show = ShowState::Normal;
    std::uint32_t style = 0;
    WindowHandle parent = 0;
    WindowHandle owner = 0;
    const Cursor* cursor = nullptr;
    bool foreign = false;  // belongs to another process
    bool hosted = false;   // embedded in a host: takes no input
};

// One recorded drawing operation.
struct DrawOp {
    enum Kind { Fill, Image, Text, Argb } kind;
    PixelRect rect;
    Rgb color = 0;
    std::string text;
    const platform::Image* image = nullptr;
    PixelRect clip;
};

// A scripted audio player.
struct FakeAudio {
    std::string file;
    int run_calls = 0;
    bool run_fails = false;
    bool position_fails = false;
    double position = 0.0;
};

class FakePlatform final : public Platform {
public:
    FakePlatform();

    // Test controls.
    void set_now(std::int64_t ms) { now_ = ms; }
    void advance_clock(std::int64_t ms) { now_ += ms; }
    void post(const Event& e) { queue_.push_back(e); }
    WindowHandle add_foreign_window(const std::string& title, PixelRect rect);
    // The host window changes size (or the screen, for the screen's window);
    // an embedded window follows.
    void resize_host(PixelSize size);
    // SIGTERM or SIGINT while hosted.
    void request_termination();
    WindowHandle host = 0;  // the attached host, kScreenWindow, or 0
    bool hosting = true;    // false: a platform that cannot host
    PixelSize screen{1024, 768};
    bool another_instance = false;
    // The user touched keyboard or mouse after the start: a borderless
    // window shown maximized (the cover) gets MissedInput, as on the backends.
    bool input_after_start = false;
    int starts_begun = 0, starts_ended = 0;
    std::string folder = "/opt/tavrin";
    std::int64_t wall_ms = 1'700'000'000'000;
    int zone_offset_s = 0;
    int fonts_per_file = 1;
    std::vector<std::string> fonts_added;
    std::vector<std::string> web_addresses;
    std::vector<std::string> errors_reported;
    bool web_fails = false;
    int cursor_count = 0;
    std::map<WindowHandle, FakeWindow> windows;
    std::vector<WindowHandle> destroyed;
    std::vector<WindowHandle> watched;
    // Called with each window the program creates, once it exists.
    std::function<void(WindowHandle)> on_create;
    std::vector<DrawOp> ops;        // every drawing operation, in order
    std::vector<PixelRect> paints;  // every painted dirty rectangle
    struct Prepared {
        TextBlock text;
        int wrap_width;
    };
    std::vector<Prepared> prepared;  // every text readied ahead of drawing
    std::shared_ptr<FakeAudio> audio = std::make_shared<FakeAudio>();

    FakeWindow* window(WindowHandle w);
    WindowHandle window_titled(const std::string& title) const;

    // Platform.
    std::int64_t now_ms() override { return now_; }
    std::int64_t wall_time_ms() override { return wall_ms + now_; }
    int local_offset_s(std::int64_t) override { return zone_offset_s; }
    bool next_event(Event& out, int timeout_ms) override;
    PixelSize screen_size() override { return screen; }
    WindowHandle create_window(const WindowSpec& spec) override;
    void destroy_window(WindowHandle w) override;
    void set_title(WindowHandle w, std::string_view title) override;
    void show_window(WindowHandle w, ShowState state) override;
    void hide_window(WindowHandle w) override;
    PixelRect window_rect(WindowHandle w) override;
    bool is_window(WindowHandle w) override { return window(w) != nullptr; }
    Expected<PixelRect> client_rect(WindowHandle w) override;
    WindowHandle find_window(std::string_view title) override;
    std::uint32_t window_style(WindowHandle w) override;
    void set_window_style(WindowHandle w, std::uint32_t style) override;
    bool set_parent(WindowHandle child, WindowHandle parent) override;
    bool watch_window(WindowHandle w) override;
    void set_owner(WindowHandle w, WindowHandle owner) override;
    void set_window_pos(WindowHandle w, const PixelRect& r, bool show) override;
    void set_window_cursor(WindowHandle w, const Cursor* cursor) override;
    int show_cursor(bool show) override { return cursor_count += show ? 1 : -1; }
    bool can_host() const override { return hosting; }
    Expected<void> attach_host(WindowHandle host) override;
    void embed_in_host(WindowHandle w) override;
    void paint(WindowHandle w, const PixelRect& dirty, const std::function<void(Painter&)>& draw) override;
    // Every character is `size_pt` pixels wide and a line is twice that high.
    PixelSize measure_text(const TextBlock& text, int wrap_width) override;
    void prepare_text(const TextBlock& text, int wrap_width) override { prepared.push_back({text, wrap_width}); }
    int add_font_resource(const std::string& path) override;
    std::string program_folder() override { return folder; }
    bool other_instance_running() override { return another_instance; }
    void begin_instance_start() override { ++starts_begun; }
    void end_instance_start() override { ++starts_ended; }
    Expected<void> open_web_address(const std::string& address) override;
    std::unique_ptr<AudioPlayer> create_audio_player() override;
    void report_error(std::string_view message) override;

private:
    void resize(FakeWindow& w, WindowHandle h, PixelRect r);
    std::int64_t now_ = 0;
    std::deque<Event> queue_;
    WindowHandle next_handle_ = 0x200001;
};

}  // namespace tavrin::platform
