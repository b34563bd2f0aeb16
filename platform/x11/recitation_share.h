#pragma once
// One recitation for all the copies of the program on a display. A host
// with several screens starts one copy per screen; the first copy to start
// its audio takes an X selection (atomically, with the server grabbed) and
// plays the sound. It writes on its own small window the wall-clock moment
// at which the recording's position was 0. The others play nothing and
// follow that moment, so every screen shows the same verse at the same
// time and the recitation is heard once.
#include "tavrin/platform/platform.h"  // before X11 headers: Xlib #defines None

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace tavrin::platform::x11 {

class RecitationShare final {
public:
    RecitationShare(Display* dpy, Window root);
    ~RecitationShare();
    RecitationShare(const RecitationShare&) = delete;
    RecitationShare& operator=(const RecitationShare&) = delete;

    // True when this copy now plays the audio: nobody else did.
    bool claim();
    // The playing copy tells the others when its recording started, or that
    // it cannot play it.
    void publish_origin(std::int64_t origin_wall_ms);
    void publish_failure();

    struct Reading {
        bool player_present = false;     // a copy holds the part of the player
        bool failed = false;             // it could not play the audio
        std::optional<std::int64_t> origin_wall_ms;  // when its position was 0
    };
    Reading read();

private:
    void publish(const std::string& text);

    Display* dpy_;
    Window root_;
    Window window_ = 0;
    Atom selection_, origin_;
};

// The audio player of a copy that shares the recitation: it plays through
// `real` when it is the first, and otherwise reports the position of the
// copy that plays.
class SharedAudioPlayer final : public AudioPlayer {
public:
    SharedAudioPlayer(std::unique_ptr<AudioPlayer> real, std::shared_ptr<RecitationShare> share);
    void set_file(const std::string& path) override;
    Expected<void> run() override;
    Expected<double> current_position() override;

private:
    Expected<void> lead();
    Expected<double> follow();

    std::unique_ptr<AudioPlayer> real_;
    std::shared_ptr<RecitationShare> share_;
    enum class Part { NotStarted, Leading, Following } part_ = Part::NotStarted;
    std::optional<std::int64_t> origin_ms_;
    std::int64_t published_ms_ = 0;
};

}  // namespace tavrin::platform::x11
