/*
 * Lets copies of the program on one display agree which one plays the audio, and lets the others
 * read what that copy reports. A copy first calls claim, or take_from when the current owner's
 * reports cannot be used; both create a small window and, with the server grabbed, make it the
 * owner of a selection. The owner writes text on a property of that window through publish_origin
 * or publish_failure. Any copy calls read to find the owner and parse that text.
 */
#include "audio_position_share.h"

#include <X11/Xatom.h>

#include <cstdlib>
#include <string>

#include "x11_connection.h"

namespace tavrin::platform::x11 {

namespace {

// A decimal number taking the whole of `text`.
std::optional<std::int64_t> whole_number(const std::string& text) {
    // Rejects empty text and anything longer than 19 characters before strtoll sees it.
    if (text.empty() || text.size() > 19) return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The first-character test rejects text that strtoll would accept, such as leading spaces or a
    // plus sign. The end test rejects trailing characters, so "12x" gives nothing.
    if (!end || *end != '\0' || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return std::nullopt;
    return value;
}

}  // namespace

AudioPositionShare::AudioPositionShare(Display* dpy, Window root)
    : dpy_(dpy), root_(root), selection_(XInternAtom(dpy, "_TAVRIN_RECITATION", False)),
      origin_(XInternAtom(dpy, "_TAVRIN_RECITATION_ORIGIN", False)) {}

AudioPositionShare::~AudioPositionShare() {
    // When the owner window is destroyed, the server drops its selection ownership. The flush
    // sends the request at once instead of leaving it queued.
    if (window_) {
        XDestroyWindow(dpy_, window_);
        XFlush(dpy_);
    }
}

void AudioPositionShare::make_window() {
    if (window_) return;
    XSetWindowAttributes attrs{};
    // An input-only 1x1 window. It is not mapped here and only serves as the selection's owner and
    // the holder of the property.
    window_ = XCreateWindow(dpy_, root_, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attrs);
}

// Passing None means this succeeds only while nobody owns the selection.
bool AudioPositionShare::claim() { return take_from(None); }

bool AudioPositionShare::take_from(Window owner) {
    make_window();
    // Two copies doing this together must not both take it.
    XGrabServer(dpy_);
    bool mine = false;
    // Ownership is set only if the owner is still the one expected. Reading it back confirms the
    // change actually took effect.
    if (XGetSelectionOwner(dpy_, selection_) == owner) {
        XSetSelectionOwner(dpy_, selection_, window_, CurrentTime);
        mine = XGetSelectionOwner(dpy_, selection_) == window_;
    }
    XUngrabServer(dpy_);
    XFlush(dpy_);
    return mine;
}

void AudioPositionShare::publish(const std::string& text) {
    if (!window_) return;
    // Replaces the whole property with the text as 8-bit characters.
    XChangeProperty(dpy_, window_, origin_, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // Taken by the server before this copy reads or decides anything else.
    XSync(dpy_, False);
}

void AudioPositionShare::publish_origin(std::int64_t origin_wall_ms, std::int64_t now_wall_ms) {
    publish(std::to_string(origin_wall_ms) + " " + std::to_string(now_wall_ms));
}

void AudioPositionShare::publish_failure(std::int64_t now_wall_ms) { publish("failed " + std::to_string(now_wall_ms)); }

AudioPositionShare::Reading AudioPositionShare::read() {
    Reading out;
    ErrorTrap trap(dpy_);
    const Window owner = XGetSelectionOwner(dpy_, selection_);
    if (owner == None) return out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most 16 longs, 64 bytes, which is enough for two numbers and a space.
    const bool got = XGetWindowProperty(dpy_, owner, origin_, 0, 16, False, XA_STRING, &type, &format, &count, &after,
                                        &data) == Success;
    std::string text = got && data && format == 8 ? std::string(reinterpret_cast<char*>(data), count) : std::string();
    if (data) XFree(data);
    // The owner may have gone in between.
    if (trap.failed()) return Reading{};
    // The owner is known from here on even when its text does not parse.
    out.owner = owner;
    const auto space = text.find(' ');
    if (space == std::string::npos) return out;
    const std::string first = text.substr(0, space);
    // For "1700 1705" the origin is 1700 and the writing time is 1705. For "failed 1705" the
    // failed flag is set and the writing time is 1705. Without a valid writing time, neither of
    // the other fields is set.
    out.written_wall_ms = whole_number(text.substr(space + 1));
    if (!out.written_wall_ms) return out;
    if (first == "failed") out.failed = true;
    else out.origin_wall_ms = whole_number(first);
    return out;
}

}  // namespace tavrin::platform::x11
