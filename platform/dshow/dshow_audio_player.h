#pragma once
// The audio player on DirectShow: a filter graph that renders the file
// to the default sound device. Without a sound device nothing is decoded:
// the position follows the clock up to the recording's length, so the
// verses still move on as if it were heard. The length is counted on a
// thread of its own, within a bound; until it is known, or when the bound
// cut it short, the clock runs on without an end.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tavrin/platform/platform.h"

struct IGraphBuilder;
struct IMediaControl;
struct IMediaPosition;

namespace tavrin::platform::audio {
class LengthCounter;
}

namespace tavrin::platform::dshow {

class DirectShowAudioPlayer final : public AudioPlayer {
public:
    DirectShowAudioPlayer();
    ~DirectShowAudioPlayer() override;
    DirectShowAudioPlayer(const DirectShowAudioPlayer&) = delete;
    DirectShowAudioPlayer& operator=(const DirectShowAudioPlayer&) = delete;

    void set_file(const std::string& path) override;
    Expected<void> run() override;
    Expected<double> current_position() override;

private:
    Expected<void> build_graph();
    Expected<void> play_against_the_clock(const std::wstring& path);
    void release();
    Expected<void> take_length();

    std::string path_;
    std::optional<Error> open_error_;  // why the named file could not be opened
    IGraphBuilder* graph_ = nullptr;
    IMediaControl* control_ = nullptr;
    IMediaPosition* position_ = nullptr;
    bool playing_ = false;
    bool silent_ = false;
    double last_position_ = 0.0;
    double length_ = -1.0;                           // against the clock: how long the recording plays, once known
    std::unique_ptr<audio::LengthCounter> counter_;  // while the length is being counted
    std::chrono::steady_clock::time_point started_;
};

}  // namespace tavrin::platform::dshow
