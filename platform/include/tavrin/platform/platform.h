#pragma once
// The one narrow interface between the program and the machine it runs on.
// Everything above it (forms runtime, screen saver, media components) speaks
// only these types; the native backends (X11, Win32) and the test fake
// implement it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/core/expected.h"

namespace tavrin::platform {

// A window handle. 0 means "no window". On X11 it is the X window id, on
// Windows the HWND's value; either is what a preview host passes on the
// command line.
using WindowHandle = std::int64_t;
// The screen's own window (the desktop behind every other window), as a
// host to draw in.
constexpr WindowHandle kScreenWindow = -1;

// Colours as the program stores them: red in the low byte, then green, then
// blue (red + 256 * green + 65536 * blue).
using Rgb = std::uint32_t;
constexpr Rgb rgb(int r, int g, int b) { return static_cast<Rgb>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16)); }
constexpr int red_of(Rgb c) { return c & 255; }
constexpr int green_of(Rgb c) { return (c >> 8) & 255; }
constexpr int blue_of(Rgb c) { return (c >> 16) & 255; }

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
PixelRect intersect(const PixelRect& a, const PixelRect& b);
PixelRect unite(const PixelRect& a, const PixelRect& b);

struct PixelSize {
    int w = 0, h = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A decoded picture: straight (not premultiplied) 0xAARRGGBB pixels, rows top
// to bottom. `id` is unique per image so that a backend may cache it.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint64_t id = next_id();
    static std::uint64_t next_id();
};

struct Cursor {
    Image image;
    int hot_x = 0, hot_y = 0;
};

struct FontSpec {
    std::string face;
    float size_pt = 8.25f;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class TextAlign { Left, Center, Right };

// Text as a label shows it. A CR LF pair is one line break. With `wrap`,
// lines are broken between words to fit the box width.
struct TextBlock {
    std::string utf8;
    FontSpec font;
    Rgb color = 0;
    TextAlign align = TextAlign::Left;
    bool wrap = false;
};

// Drawing into one window's back buffer during a paint. Coordinates are
// pixels in the window's client area; all drawing is clipped to the dirty
// rectangle of the paint and to the innermost pushed clip.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void fill_rect(const PixelRect& r, Rgb color) = 0;
    // Stretches the whole image into `dest`. `smooth` filters (photographs);
    // without it every destination pixel takes its nearest source pixel.
    virtual void draw_image(const Image& image, const PixelRect& dest, bool smooth) = 0;
    // Lays out the text in the box and draws it clipped to the box.
    virtual void draw_text(const TextBlock& text, const PixelRect& box) = 0;
    // Composites premultiplied ARGB32 pixels (w x h, `stride` pixels per row)
    // with their top-left corner at (x, y).
    virtual void draw_argb(const std::uint32_t* pixels, int w, int h, int stride, int x, int y) = 0;
    virtual void push_clip(const PixelRect& r) = 0;
    virtual void pop_clip() = 0;
};

enum class EventType {
    None,
    Resized,       // width, height: new client size
    MouseMove,     // x, y in client pixels; shift
    MouseDown,     // x, y, button, shift
    MouseUp,       // x, y, button, shift
    KeyDown,       // key (virtual key code), shift
    KeyUp,         // key, shift
    Char,          // ch: the character a key produced
    CloseRequest,  // the user or window manager asked the window to close
    Destroyed,     // the window is gone (its parent was destroyed, say)
    MissedInput,   // keys or the pointer were used after the start, before a full-screen cover had them
};

// Mouse buttons and shift states use the program's values: buttons 1 left,
// 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
struct Event {
    EventType type = EventType::None;
    WindowHandle window = 0;
    int x = 0, y = 0;
    int button = 0;
    int shift = 0;
    int key = 0;
    char32_t ch = 0;
    int width = 0, height = 0;
};

// Virtual key codes the program relies on.
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27, Space = 32, Left = 37,
              Up = 38, Right = 39, Down = 40, F1 = 112;
}

struct WindowSpec {
    std::string title;
    PixelRect rect;             // outer place on the screen, size of the client area
    bool centered = false;      // the outer window centred on the screen, whatever rect's place
    bool has_border = false;    // false: no frame, no title bar
    bool dialog_frame = false;  // a fixed, thin dialog frame (no title bar if title empty)
    bool show_in_taskbar = false;
    Rgb background = 0;
    std::vector<const Image*> icons;  // the window's icon, largest first
};

enum class ShowState {
    Normal,      // shown and activated
    Maximized,   // a borderless maximized window covers the whole screen, above all others
    NoActivate,  // shown without taking the focus
};

// Window styles the program reads and writes as numbers.
constexpr std::uint32_t WS_CHILD_BIT = 0x40000000u;

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    // Never fails; a missing file only shows up at run().
    virtual void set_file(const std::string& path) = 0;
    // Starts playback without waiting for it: fails at once for a file
    // that is missing, unreadable or plainly not audio; what is found only
    // later makes current_position() fail.
    virtual Expected<void> run() = 0;
    // The same, `seconds` into the recording: a copy that takes over a
    // recitation already under way. A player that cannot start there
    // starts at the beginning.
    virtual Expected<void> run_from(double seconds) {
        (void)seconds;
        return run();
    }
    // Seconds from the start of the audio (0 until it has begun); fails when
    // nothing plays or the file turned out not to play.
    virtual Expected<double> current_position() = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Time. `now_ms` is monotonic and drives the timers; `wall_time_ms` is
    // milliseconds since 1970 UTC and `local_offset_s` the local zone's
    // offset at that instant, for clocks that show the time of day.
    virtual std::int64_t now_ms() = 0;
    virtual std::int64_t wall_time_ms() = 0;
    virtual int local_offset_s(std::int64_t wall_ms) = 0;

    // Events. Waits at most `timeout_ms` (-1: without limit) for the next
    // event; false when none came. A fake returns false at once.
    virtual bool next_event(Event& out, int timeout_ms) = 0;

    // Screen and windows.
    virtual PixelSize screen_size() = 0;
    virtual WindowHandle create_window(const WindowSpec& spec) = 0;
    virtual void destroy_window(WindowHandle w) = 0;
    virtual void set_title(WindowHandle w, std::string_view title) = 0;
    virtual void show_window(WindowHandle w, ShowState state) = 0;
    virtual void hide_window(WindowHandle w) = 0;
    virtual PixelRect window_rect(WindowHandle w) = 0;  // outer, in parent's coordinates
    virtual bool is_window(WindowHandle w) = 0;
    virtual Expected<PixelRect> client_rect(WindowHandle w) = 0;
    virtual WindowHandle find_window(std::string_view title) = 0;
    virtual std::uint32_t window_style(WindowHandle w) = 0;
    virtual void set_window_style(WindowHandle w, std::uint32_t style) = 0;
    // False when the child could not be put into the parent (either window
    // is gone); the child then stays where it was.
    virtual bool set_parent(WindowHandle child, WindowHandle parent) = 0;
    // From now on an event Destroyed for `w`, a window of another program,
    // arrives when it is destroyed. False when there is no such window now.
    virtual bool watch_window(WindowHandle w) = 0;
    virtual void set_owner(WindowHandle w, WindowHandle owner) = 0;
    // Moves and sizes the window in its parent's coordinates; shows it
    // (without activating) when `show` is set.
    virtual void set_window_pos(WindowHandle w, const PixelRect& r, bool show) = 0;
    virtual void set_window_cursor(WindowHandle w, const Cursor* cursor) = 0;  // null: default arrow
    // Keeps the display counter; the pointer is hidden while it is below 0.
    virtual int show_cursor(bool show) = 0;

    // Hosting: drawing inside a window that another program owns, as
    // screen-saver hosts ask. `attach_host` checks that the window exists
    // and makes its area the screen from then on. `embed_in_host` then makes
    // `w` a visible child of the host that fills it and follows its size,
    // takes no input and leaves the pointer to the host. While hosted, a
    // request to end the process (SIGTERM, SIGINT) reaches `w` as a
    // CloseRequest, and the host's destruction as Destroyed. A platform that
    // cannot host says so with `can_host`, and fails.
    virtual bool can_host() const { return false; }
    virtual Expected<void> attach_host(WindowHandle host);
    virtual void embed_in_host(WindowHandle w);

    // Drawing. `draw` paints the dirty rectangle of the window's back
    // buffer, which is then put on the screen.
    virtual void paint(WindowHandle w, const PixelRect& dirty, const std::function<void(Painter&)>& draw) = 0;
    virtual PixelSize measure_text(const TextBlock& text, int wrap_width) = 0;
    // Shapes the text and readies its glyphs before it is first drawn, so
    // that drawing it later is quick and takes no new memory. Only a hint.
    virtual void prepare_text(const TextBlock& text, int wrap_width) {
        (void)text;
        (void)wrap_width;
    }
    // Makes the fonts of a font file available to this process; the number
    // of faces added (0 on failure).
    virtual int add_font_resource(const std::string& path) = 0;

    // Process.
    virtual std::string program_folder() = 0;
    // Another copy of this program, run by the same user on the same
    // display, that has finished its start (see begin_instance_start).
    virtual bool other_instance_running() = 0;
    // Brackets this process's start-up: between the two calls no other
    // start of this program (same user, same display) can run its own, so
    // the test for another instance and the titles it leads to form one
    // step. After end_instance_start this process counts as running.
    virtual void begin_instance_start() = 0;
    virtual void end_instance_start() = 0;
    // Opens a web address with the user's default browser, without waiting.
    virtual Expected<void> open_web_address(const std::string& address) = 0;

    // Media.
    virtual std::unique_ptr<AudioPlayer> create_audio_player() = 0;

    // Tells the user about an unhandled run-time error, which ends the
    // program, the way programs of this system do.
    virtual void report_error(std::string_view message) = 0;
};

// The platform the program runs on, for the window-system calls the program
// makes by name (windows_calls.h). The forms runtime's Application sets it for its
// life; nothing else does.
Platform& current();
void set_current(Platform* p);

// Maps the Windows path separator in a path built by the program to the
// local one; a path that starts with the program folder keeps that part as
// the platform named it.
std::string local_path(std::string_view path);

}  // namespace tavrin::platform
