#pragma once
// The media player hosted on the cover window. It plays the recitation
// audio through the platform's audio player; its own display is never seen.
#include <memory>
#include <string>

#include "tavrin/forms/control.h"

namespace tavrin::saver {

class ActiveMovie final : public forms::Control {
public:
    // It starts with no file: the cover names the recording when it loads.
    ActiveMovie(forms::Form& form, std::string name, forms::Control* container);
    ~ActiveMovie() override;

    // The media file to play, handed to the audio player as it is set.
    // Taken without an error, also for a file that does not exist: that
    // only shows when playback starts.
    forms::Property<std::string> FileName;
    // Starts playing the file without waiting for the sound to begin; the
    // recitation calls it once, on its first tick. A run-time error when the
    // file cannot be played.
    void Run();
    // Seconds from the start of the audio, 0 until the sound has begun: the
    // clock the verses follow. A run-time error when there is nothing to
    // play or the file turned out not to play.
    double CurrentPosition();

    bool windowed() const override { return true; }
    bool can_take_focus() const override { return true; }
    void paint(platform::Painter& painter, const platform::PixelRect& rect) override;

private:
    std::unique_ptr<platform::AudioPlayer> player_;
};

}  // namespace tavrin::saver
