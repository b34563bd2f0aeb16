#pragma once
// One audio position for all the copies of the program on a display. A
// host with several screens starts one copy per screen; the first copy to
// start its audio takes an X selection (atomically, with the server
// grabbed) and plays the sound. On its own small window it writes, and
// writes again every second, the wall-clock moment at which the recording's
// position was 0, with the moment of writing. The others play nothing and
// follow that moment, so every screen shows the same moment of the
// recording at the same time and the sound is heard once. Copies of every
// build find each other by the selection's and the property's names. See
// shared_audio_player.h for how a copy that follows checks what it reads
// and takes over.
#include "tavrin/platform/platform.h"  // before X11 headers: Xlib #defines None

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace tavrin::platform::x11 {

class AudioPositionShare final {
public:
    AudioPositionShare(Display* dpy, Window root);
    ~AudioPositionShare();
    AudioPositionShare(const AudioPositionShare&) = delete;
    AudioPositionShare& operator=(const AudioPositionShare&) = delete;

    // True when this copy now plays the audio: nobody else did.
    bool claim();
    // True when this copy now plays the audio in place of `owner`, whose
    // word cannot be trusted; false when someone else took its place first.
    bool take_from(Window owner);
    // The playing copy tells the others when its recording started, or that
    // it cannot play it; `now_wall_ms` stamps the writing.
    void publish_origin(std::int64_t origin_wall_ms, std::int64_t now_wall_ms);
    void publish_failure(std::int64_t now_wall_ms);

    struct Reading {
        Window owner = 0;                             // the copy that holds the part of the player
        bool failed = false;                          // it says it could not play the audio
        std::optional<std::int64_t> origin_wall_ms;   // when its position was 0
        std::optional<std::int64_t> written_wall_ms;  // when it wrote that
    };
    // What the owner wrote, read as it stands: nothing that does not parse.
    Reading read();

private:
    void publish(const std::string& text);
    void make_window();

    Display* dpy_;
    Window root_;
    Window window_ = 0;
    Atom selection_, origin_;
};

}  // namespace tavrin::platform::x11
