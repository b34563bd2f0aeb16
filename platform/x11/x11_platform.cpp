#include "tavrin/platform/x11_platform.h"

#include <cstdlib>

#include "cairo/cairo_painter.h"
#include "gst/gst_audio_player.h"
#include "posix/process_info.h"
#include "tavrin/core/local_time.h"
#include "tavrin/platform/native.h"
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
    : conn_(std::move(connection)), cursors_(conn_->display(), conn_->root()) {}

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
    Display* dpy = conn_->display();
    return {DisplayWidth(dpy, conn_->screen()), DisplayHeight(dpy, conn_->screen())};
}

void X11Platform::paint(WindowHandle w, const PixelRect& dirty, const std::function<void(Painter&)>& draw) {
    WindowState* win = find(w);
    if (!win || !win->buffer) return;
    PixelSize size = win->buffer->size();
    PixelRect area = intersect(dirty, {0, 0, size.w, size.h});
    if (area.empty()) return;
    {
        cairo::CairoPainter painter(win->buffer->surface(), area, images_, text_);
        if (draw) draw(painter);
    }
    win->buffer->present(area);
    XFlush(conn_->display());
}

PixelSize X11Platform::measure_text(const TextBlock& text, int wrap_width) { return text_.measure(text, wrap_width); }

int X11Platform::add_font_resource(const std::string& path) { return text_.add_font_file(path); }

std::string X11Platform::program_folder() { return posix::executable_folder(); }

bool X11Platform::other_instance_running() { return posix::same_program_running(); }

Expected<void> X11Platform::open_web_address(const std::string& address) {
    // A bare host name is a web address, as the system's web-link handler
    // takes it; xdg-open would look for a file of that name. With a scheme
    // in front, nothing in the address can pass for an option either.
    if (address.find("://") == std::string::npos) return posix::spawn_detached("xdg-open", "http://" + address);
    return posix::spawn_detached("xdg-open", address);
}

std::unique_ptr<AudioPlayer> X11Platform::create_audio_player() { return std::make_unique<gst::GstAudioPlayer>(); }

void X11Platform::report_error(std::string_view message) { report_native_error(message); }

}  // namespace tavrin::platform::x11
