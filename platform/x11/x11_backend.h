#pragma once
// The X11 implementation of the platform interface. Private to the backend
// and its tests; the program sees only create_x11_platform().
#include "tavrin/platform/platform.h"  // before X11 headers: Xlib #defines None

#include <X11/Xlib.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "back_buffer.h"
#include "cursor_set.h"
#include "monitor_list.h"
#include "cairo/image_cache.h"
#include "instance_lock.h"
#include "text_engine.h"
#include "x11_connection.h"

namespace tavrin::platform::x11 {

class AudioPositionShare;
using cairo::ImageCache;

// A host may make our window any size, up to 32767 pixels a side: the
// picture is drawn at most this large (about 3840 x 2160) and stretched
// over a larger window, so that memory stays within bounds.
constexpr std::int64_t kMaxDrawnPixels = 3840 * 2160;
// The size the picture of a hosted window of this size is drawn at: a
// screen of at least 1024x768 for a window smaller than 640x480, shown
// reduced; the same shape within kMaxDrawnPixels for a huge one, shown
// stretched; otherwise the window's own.
PixelSize drawn_size(PixelSize window);

// What the backend keeps about each window it created.
struct WindowState {
    Window xid = 0;
    PixelSize size;  // client size as the program last set or saw it
    Rgb background = 0;
    std::uint32_t style = 0;
    bool has_border = false;
    bool cover = false;         // shown maximized without a border: grabs input
    bool focus_on_map = false;  // take the focus once the server has mapped it
    bool mapped = false;
    bool embedded = false;  // made a child of another window by set_parent
    bool hosted = false;    // drawn inside a host's window: no input, the host's pointer
    // Work the event loop finishes later, so that no call waits on the
    // server or another client: the moment to give up (0: nothing pending).
    std::int64_t withdraw_until = 0;  // the window manager is letting the window go
    std::int64_t grab_until = 0;      // another client still holds the keyboard or pointer
    bool keyboard_grabbed = false, pointer_grabbed = false;
    ::Cursor custom_cursor = None;
    // The request number of our latest resize: the server's reports of
    // sizes made before it took that request are out of date.
    unsigned long resize_serial = 0;
    // Parts the server lost and has asked for, put back from the buffer just
    // before the loop waits: the program's own paint, if it comes first,
    // puts them on screen with what it drew instead.
    PixelRect exposed;
    std::unique_ptr<BackBuffer> buffer;
    // A cover's place on the screen, and the black windows over the other
    // monitors that belong to it.
    PixelRect placed;
    std::unique_ptr<BlackWindows> black;
};

class X11Platform final : public Platform {
public:
    explicit X11Platform(std::unique_ptr<Connection> connection);
    ~X11Platform() override;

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
    bool can_host() const override { return true; }
    Expected<void> attach_host(WindowHandle host) override;
    void embed_in_host(WindowHandle w) override;

    void paint(WindowHandle w, const PixelRect& dirty, const std::function<void(Painter&)>& draw) override;
    PixelSize measure_text(const TextBlock& text, int wrap_width) override;
    void prepare_text(const TextBlock& text, int wrap_width) override;
    int add_font_resource(const std::string& path) override;

    std::string program_folder() override;
    bool other_instance_running() override;
    void begin_instance_start() override;
    void end_instance_start() override;
    Expected<void> open_web_address(const std::string& address) override;

    std::unique_ptr<AudioPlayer> create_audio_player() override;
    void report_error(std::string_view message) override;

    // For the backend's own tests.
    Display* display() const { return conn_->display(); }
    TextEngine& text_engine() { return text_; }

private:
    WindowState* find(WindowHandle w);
    void set_size(WindowState& win, PixelSize size, bool requested);
    void apply_cursor(WindowState& win);
    void write_wm_hints(WindowState& win, const WindowSpec& spec);
    void write_icons(Window xid, const WindowSpec& spec);
    void enter_cover(WindowState& win);
    void finish_cover(WindowState& win);
    void grab_input(WindowState& win);
    bool try_grab(WindowState& win);
    void release_grabs(WindowState& win);
    // Carries on with what enter_cover and grab_input left pending; true
    // while something still is.
    bool service_pending();
    void activate(WindowState& win);
    // The cover on the primary monitor and black windows on the others.
    void place_cover(WindowState& win);
    void on_monitors_changed();
    // Input on a cover's black window becomes input on the cover, in its
    // coordinates; true when the event needs nothing more.
    bool black_window_event(XEvent& ev);
    // The user touched keyboard or pointer since this process started.
    bool input_since_start();

    bool pump(int timeout_ms);
    void translate(XEvent& ev);
    void on_key(WindowState& win, XKeyEvent& ev, bool down);
    void on_configure(WindowState& win, const XConfigureEvent& ev);
    void on_expose(WindowState& win, const XExposeEvent& ev);
    void present_exposed();
    bool managed_window_above(Window xid);
    void forget(Window xid);
    void on_host_event(const XEvent& ev);
    // Makes the hosted child as large as the host, its picture within bounds.
    void fill_host(WindowState& child);
    bool take_termination_request();

    std::unique_ptr<Connection> conn_;
    std::unique_ptr<InstanceLock> instances_;
    std::map<Window, std::unique_ptr<WindowState>> windows_;
    std::map<WindowHandle, std::uint32_t> foreign_styles_;
    std::set<Window> watched_;  // windows of other programs whose end is reported
    std::deque<Event> queue_;
    MonitorWatch monitors_;
    CursorSet cursors_;
    ImageCache images_;
    TextEngine text_;
    int cursor_count_ = 0;
    // While hosted: the host's window and size, and our child inside it.
    Window host_ = 0;
    PixelSize host_size_;
    Window hosted_child_ = 0;
    int termination_fd_ = -1;
    std::shared_ptr<AudioPositionShare> position_share_;
};

}  // namespace tavrin::platform::x11
