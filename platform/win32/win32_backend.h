#pragma once
// The Win32 implementation of the platform interface. Private to the
// backend and its tests; the program sees only native.h.
#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "back_buffer.h"
#include "cairo/image_cache.h"
#include "text_engine.h"
#include "message_map.h"
#include "tavrin/platform/platform.h"

namespace tavrin::platform::win32 {

// A plain black window over a monitor other than the cover's: it belongs
// to the cover and hands its input on to it.
struct BlackWindow {
    HWND hwnd = nullptr;
    PixelRect rect;  // on the desktop
};

// What the backend keeps about each window it created.
struct WindowState {
    HWND hwnd = nullptr;
    PixelSize size;
    Rgb background = 0;
    bool cover = false;       // shown maximized without a border: topmost, takes the input
    std::uint32_t style = 0;  // the style word as the program last wrote it
    bool style_written = false;
    HCURSOR cursor = nullptr;  // null: the arrow
    HICON big_icon = nullptr, small_icon = nullptr;
    // A child of another program's window that must be shown through its
    // parent's device context (see on_paint).
    bool paints_through_parent = false;
    std::unique_ptr<BackBuffer> buffer;
    PixelRect placed;                // a cover's place on the desktop
    std::vector<BlackWindow> black;  // a cover's windows over the other monitors
};

class Win32Platform final : public Platform {
public:
    Win32Platform();
    ~Win32Platform() override;

    std::int64_t now_ms() override;
    std::int64_t wall_time_ms() override;
    int local_offset_s(std::int64_t wall_ms) override;

    bool next_event(Event& out, int timeout_ms) override;

    PixelSize screen_size() override;
    WindowHandle create_window(const WindowSpec& spec) override;
    void destroy_window(WindowHandle w) override;
    void set_title(WindowHandle w, std::string_view title) override;
    void show_window(WindowHandle w, ShowState state) override;
    void hide_window(WindowHandle w) override;
    PixelRect window_rect(WindowHandle w) override;
    bool is_window(WindowHandle w) override;
    Expected<PixelRect> client_rect(WindowHandle w) override;
    WindowHandle find_window(std::string_view title) override;
    std::uint32_t window_style(WindowHandle w) override;
    void set_window_style(WindowHandle w, std::uint32_t style) override;
    bool set_parent(WindowHandle child, WindowHandle parent) override;
    bool watch_window(WindowHandle w) override;
    void set_owner(WindowHandle w, WindowHandle owner) override;
    void set_window_pos(WindowHandle w, const PixelRect& r, bool show) override;
    void set_window_cursor(WindowHandle w, const Cursor* cursor) override;
    int show_cursor(bool show) override;

    void paint(WindowHandle w, const PixelRect& dirty, const std::function<void(Painter&)>& draw) override;
    PixelSize measure_text(const TextBlock& text, int wrap_width) override;
    int add_font_resource(const std::string& path) override;

    std::string program_folder() override;
    bool other_instance_running() override;
    void begin_instance_start() override;
    void end_instance_start() override;
    Expected<void> open_web_address(const std::string& address) override;

    std::unique_ptr<AudioPlayer> create_audio_player() override;
    void report_error(std::string_view message) override;

    // The window procedure's way in.
    LRESULT on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

private:
    WindowState* find(HWND hwnd);
    WindowState* find(WindowHandle w);
    void set_size(WindowState& win, PixelSize size);
    void enter_cover(WindowState& win);
    // The cover on the primary monitor, black windows on the others; again
    // whenever the monitors change.
    void place_cover(WindowState& win);
    void clear_black(WindowState& win);
    // A message to one of a cover's black windows (or to a window the
    // backend does not know at all).
    LRESULT on_black_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // The user touched keyboard or pointer since this process started.
    bool input_since_start();
    void on_paint(WindowState& win);
    void present_through_parent(WindowState& win, const RECT& r);
    void forget(HWND hwnd);
    void push(const Event& e) { queue_.push_back(e); }
    // Windows of other programs whose end is reported: the system tells no
    // other process when a window goes, so the event loop looks.
    bool check_watched();

    std::map<HWND, std::unique_ptr<WindowState>> windows_;
    std::map<WindowHandle, HCURSOR> cursors_;
    std::deque<Event> queue_;
    cairo::ImageCache images_;
    TextEngine text_;
    char16_t pending_high_ = 0;
    LARGE_INTEGER frequency_{};
    bool destroying_ = false;
    std::vector<WindowHandle> watched_;
    HANDLE start_mutex_ = nullptr;   // held between begin_ and end_instance_start
    HANDLE running_mark_ = nullptr;  // this instance counts as running while it exists
};

// Modifier keys held now, as the keyboard state says.
Modifiers held_modifiers();

// The window class all of the program's windows share.
extern const wchar_t kWindowClass[];

// The program's name as a message box title: its file name without the
// extension.
std::wstring program_title();

}  // namespace tavrin::platform::win32
