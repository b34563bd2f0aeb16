#pragma once
// The media player hosted on the cover window. It plays the recitation
// audio through the platform's audio player; its own display is never seen.
#include <memory>
#include <span>
#include <string>

#include "hosted_state.h"
#include "tavrin/forms/control.h"

namespace tavrin::saver {

class ActiveMovie final : public forms::Control {
public:
    ActiveMovie(forms::Form& form, std::string name, forms::Control* container,
                std::span<const std::uint8_t> stored_state);
    ~ActiveMovie() override;

    // The media file to play (dispatch id 11). Taken without an error, also
    // for a file that does not exist.
    forms::Property<std::string> FileName;
    // Starts playback (dispatch id 0x60020001); a run-time error when the
    // file cannot be played.
    void Run();
    // Seconds from the start of the audio (dispatch id 13); a run-time error
    // when there is nothing to play.
    double CurrentPosition();

    const MediaSettings& settings() const { return settings_; }
    bool windowed() const override { return true; }
    bool can_take_focus() const override { return true; }
    void paint(platform::Painter& painter, const platform::PixelRect& rect) override;

private:
    MediaSettings settings_;
    std::unique_ptr<platform::AudioPlayer> player_;
};

}  // namespace tavrin::saver
