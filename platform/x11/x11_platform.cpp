#include "tavrin/platform/x11_platform.h"

#include <cstdlib>

#include "cairo/paint_frame.h"
#include "gst/gst_audio_player.h"
#include "idle_time.h"
#include "posix/process_info.h"
#include "audio_position_share.h"
#include "shared_audio_player.h"
#include "tavrin/core/local_time.h"
#include "tavrin/platform/native.h"
#include "tavrin/platform/report.h"
#include "x11_backend.h"

namespace tavrin::platform {

Expected<std::unique_ptr<Platform>> create_x11_platform() {
    auto connection = x11::Connection::open();
    if (!connection) {
        const char* name = std::getenv("DISPLAY");
        return Error{std::string("cannot open the X display ") + (name && *name ? name : "(DISPLAY is not set)")};
    }
    return std::unique_ptr<Platform>(new x11::X11Platform(std::move(connection)));
}

}  // namespace tavrin::platform

namespace tavrin::platform::x11 {

X11Platform::X11Platform(std::unique_ptr<Connection> connection)
    : conn_(std::move(connection)),
      instances_(std::make_unique<InstanceLock>(conn_->display(), conn_->root(), posix::program_file_name())),
      monitors_(conn_->display(), conn_->root()), cursors_(conn_->display(), conn_->root()) {}

X11Platform::~X11Platform() {
    Display* dpy = conn_->display();
    for (auto& [xid, win] : windows_) {
        win->buffer.reset();
        XDestroyWindow(dpy, xid);
    }
    windows_.clear();
    XSync(dpy, False);
}

std::int64_t X11Platform::now_ms() { return posix::monotonic_ms(); }
std::int64_t X11Platform::wall_time_ms() { return posix::wall_clock_ms(); }
int X11Platform::local_offset_s(std::int64_t wall_ms) { return core::local_offset_s(wall_ms); }

PixelSize X11Platform::screen_size() {
    // A hosted program's screen is the window it was given, or the larger
    // one it shows in miniature (see drawn_size).
    if (host_) return drawn_size(host_size_);
    // With several monitors the show is laid out for the primary one.
    const PixelRect show = monitors_.layout().show;
    return {show.w, show.h};
}

void X11Platform::paint(WindowHandle w, const PixelRect& dirty, const std::function<void(Painter&)>& draw) {
    WindowState* win = find(w);
    if (!win || !win->buffer) return;
    BackBuffer& buffer = *win->buffer;
    const PixelRect area = cairo::paint_frame(buffer.surface(), buffer.size(), dirty, images_, text_, draw,
                                              [&buffer](const PixelRect& r) { buffer.claim(r); });
    if (area.empty()) return;
    // What the server asked to have back and this paint covers goes with it.
    if (!win->exposed.empty() && unite(area, win->exposed) == area) win->exposed = {};
    win->buffer->present(area);
    XFlush(conn_->display());
}

PixelSize X11Platform::measure_text(const TextBlock& text, int wrap_width) { return text_.measure(text, wrap_width); }
void X11Platform::prepare_text(const TextBlock& text, int wrap_width) { text_.prepare(text, wrap_width); }

int X11Platform::add_font_resource(const std::string& path) { return text_.add_font_file(path); }

std::string X11Platform::program_folder() { return posix::executable_folder(); }

bool X11Platform::input_since_start() {
    const auto idle = idle_ms(conn_->display());
    return idle && *idle < posix::process_age_ms();
}

bool X11Platform::other_instance_running() { return instances_->other_running(); }

void X11Platform::begin_instance_start() { instances_->begin_start(); }

void X11Platform::end_instance_start() {
    // What this start did (a title, say) must be seen by the next start's
    // search: have the server take every request before letting it go.
    XSync(conn_->display(), False);
    instances_->end_start();
}

Expected<void> X11Platform::open_web_address(const std::string& address) {
    // A bare host name is a web address, as the system's web-link handler
    // takes it; xdg-open would look for a file of that name. With a scheme
    // in front, nothing in the address can pass for an option either.
    if (address.find("://") == std::string::npos) return posix::spawn_detached("xdg-open", "http://" + address);
    return posix::spawn_detached("xdg-open", address);
}

std::unique_ptr<AudioPlayer> X11Platform::create_audio_player() {
    if (!host_) return std::make_unique<gst::GstAudioPlayer>();
    // Hosts start one copy per screen: they share one audio position.
    if (!position_share_) position_share_ = std::make_shared<AudioPositionShare>(conn_->display(), conn_->root());
    return std::make_unique<SharedAudioPlayer>(std::make_unique<gst::GstAudioPlayer>(), position_share_,
                                               posix::wall_clock_ms);
}

void X11Platform::report_error(std::string_view message) {
    // One line on stderr, like every other error line of the program.
    std::string line;
    for (char c : message) {
        const bool is_break = c == '\n' || c == '\r';
        if (!is_break) line += c;
        else if (!line.empty() && line.back() != ' ') line += ' ';
    }
    write_error_line(line);
}

}  // namespace tavrin::platform::x11
