#pragma once
// The vector-animation player hosted on the cover window. In transparent
// window mode it draws on the form's surface, between the other drawn
// controls; it plays its movie at the movie's own frame rate.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "hosted_state.h"
#include "tavrin/forms/control.h"
#include "tavrin/forms/timer.h"

namespace tavrin::swf {
class Player;
}

namespace tavrin::saver {

class ShockwaveFlash final : public forms::Control {
public:
    ShockwaveFlash(forms::Form& form, std::string name, std::span<const std::uint8_t> stored_state);
    ~ShockwaveFlash() override;

    // The movie to play (dispatch id 102). Taken without an error; a movie
    // that cannot be played leaves the box empty.
    forms::Property<std::string> Movie;

    const FlashSettings& settings() const { return settings_; }
    bool playing() const { return player_ != nullptr; }
    const std::string& last_error() const { return last_error_; }

    void paint(platform::Painter& painter, const platform::PixelRect& rect) override;

private:
    void load_movie();
    void next_frame();
    // The movie cannot be played (any more): the box stays empty, the reason
    // goes to the trace every time and to stderr the first time.
    void fail(std::string why);
    void placement_changed() override;

    FlashSettings settings_;
    std::unique_ptr<swf::Player> player_;
    forms::Timer frames_;
    std::string last_error_;
    bool error_reported_ = false;
    // The last frame as drawn, kept until the movie or the box changes.
    std::vector<std::uint32_t> frame_;
    platform::PixelSize frame_size_{};
    bool frame_stale_ = true;
};

}  // namespace tavrin::saver
