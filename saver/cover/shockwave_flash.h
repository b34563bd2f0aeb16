#pragma once
// The vector-animation player hosted on the cover window. It draws on the
// form's surface, between the other drawn controls, with the window showing
// through wherever the movie leaves the box empty; the movie fills its box
// keeping proportions, cropped where it overflows, and plays at its own
// frame rate, round and round.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavrin/forms/control.h"
#include "tavrin/forms/timer.h"

namespace tavrin::swf {
class Player;
}

namespace tavrin::saver {

class ShockwaveFlash final : public forms::Control {
public:
    // How the window's definition sets the player up when it is created.
    struct Setup {
        // What Movie holds from the start. Nothing is loaded until the
        // program sets Movie, which is how the cover names its clock movie.
        std::string movie;
        // Whether a loaded movie runs on by itself; without it the box keeps
        // the movie's first frame.
        bool play = false;
    };

    ShockwaveFlash(forms::Form& form, std::string name, Setup setup);
    ~ShockwaveFlash() override;

    // The movie to play: setting it loads the file at once and drops the
    // movie before. Taken without an error; a movie that cannot be played
    // leaves the box empty.
    forms::Property<std::string> Movie;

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

    bool play_;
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
