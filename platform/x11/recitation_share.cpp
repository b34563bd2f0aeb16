#include "recitation_share.h"

#include <X11/Xatom.h>

#include <cstdlib>
#include <string>

#include "posix/process_info.h"
#include "x11_connection.h"

namespace tavrin::platform::x11 {

namespace {
// A drift of the leader's clock smaller than this is not worth telling.
constexpr std::int64_t kRepublishMs = 20;
}  // namespace

RecitationShare::RecitationShare(Display* dpy, Window root)
    : dpy_(dpy),
      root_(root),
      selection_(XInternAtom(dpy, "_TAVRIN_RECITATION", False)),
      origin_(XInternAtom(dpy, "_TAVRIN_RECITATION_ORIGIN", False)) {}

RecitationShare::~RecitationShare() {
    if (window_) {
        XDestroyWindow(dpy_, window_);
        XFlush(dpy_);
    }
}

bool RecitationShare::claim() {
    if (!window_) {
        XSetWindowAttributes attrs{};
        window_ = XCreateWindow(dpy_, root_, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attrs);
    }
    // Two copies starting together must not both take it.
    XGrabServer(dpy_);
    bool mine = false;
    if (XGetSelectionOwner(dpy_, selection_) == None) {
        XSetSelectionOwner(dpy_, selection_, window_, CurrentTime);
        mine = XGetSelectionOwner(dpy_, selection_) == window_;
    }
    XUngrabServer(dpy_);
    XFlush(dpy_);
    return mine;
}

void RecitationShare::publish(const std::string& text) {
    if (!window_) return;
    XChangeProperty(dpy_, window_, origin_, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XFlush(dpy_);
}

void RecitationShare::publish_origin(std::int64_t origin_wall_ms) { publish(std::to_string(origin_wall_ms)); }
void RecitationShare::publish_failure() { publish("failed"); }

RecitationShare::Reading RecitationShare::read() {
    Reading out;
    ErrorTrap trap(dpy_);
    Window owner = XGetSelectionOwner(dpy_, selection_);
    if (owner == None) return out;
    out.player_present = true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool got = XGetWindowProperty(dpy_, owner, origin_, 0, 16, False, XA_STRING, &type, &format, &count,
                                        &after, &data) == Success;
    std::string text = got && data && format == 8 ? std::string(reinterpret_cast<char*>(data), count) : std::string();
    if (data) XFree(data);
    // The owner may have gone in between.
    if (trap.failed()) return Reading{};
    if (text == "failed") {
        out.failed = true;
    } else if (!text.empty()) {
        char* end = nullptr;
        long long value = std::strtoll(text.c_str(), &end, 10);
        if (end && *end == '\0') out.origin_wall_ms = value;
    }
    return out;
}

SharedAudioPlayer::SharedAudioPlayer(std::unique_ptr<AudioPlayer> real, std::shared_ptr<RecitationShare> share)
    : real_(std::move(real)), share_(std::move(share)) {}

void SharedAudioPlayer::set_file(const std::string& path) { real_->set_file(path); }

Expected<void> SharedAudioPlayer::run() {
    if (share_->claim()) return lead();
    part_ = Part::Following;
    return {};
}

Expected<void> SharedAudioPlayer::lead() {
    part_ = Part::Leading;
    auto started = real_->run();
    if (!started) {
        share_->publish_failure();
        return started;
    }
    published_ms_ = posix::wall_clock_ms();
    share_->publish_origin(published_ms_);
    return started;
}

Expected<double> SharedAudioPlayer::current_position() {
    if (part_ == Part::Following) return follow();
    auto position = real_->current_position();
    if (part_ == Part::Leading && position) {
        // The audio runs on its own clock: keep the others on it.
        const std::int64_t origin = posix::wall_clock_ms() - static_cast<std::int64_t>(*position * 1000.0);
        if (std::llabs(origin - published_ms_) >= kRepublishMs) {
            published_ms_ = origin;
            share_->publish_origin(origin);
        }
    }
    return position;
}

Expected<double> SharedAudioPlayer::follow() {
    RecitationShare::Reading reading = share_->read();
    if (reading.failed) return Error{"the copy that plays the recitation cannot play it"};
    if (reading.origin_wall_ms) origin_ms_ = reading.origin_wall_ms;
    // The playing copy went before it said when it started: this one plays.
    if (!reading.player_present && !origin_ms_ && share_->claim()) {
        if (auto started = lead(); !started) return started.error();
        return real_->current_position();
    }
    // Before the playing copy has started, the recording is at its start.
    if (!origin_ms_) return 0.0;
    return std::max<std::int64_t>(0, posix::wall_clock_ms() - *origin_ms_) / 1000.0;
}

}  // namespace tavrin::platform::x11
