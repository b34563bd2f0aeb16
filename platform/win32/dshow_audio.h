#pragma once
// The recitation player on DirectShow: a filter graph that renders the file
// to the default sound device. Without a sound device nothing is decoded:
// the position follows the clock up to the recording's length, so the
// verses still move on as if it were heard.
#include <chrono>
#include <optional>
#include <string>

#include "tavrin/platform/platform.h"

struct IGraphBuilder;
struct IMediaControl;
struct IMediaPosition;

namespace tavrin::platform::win32 {

class DirectShowAudioPlayer final : public AudioPlayer {
public:
    DirectShowAudioPlayer() = default;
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

    std::string path_;
    std::optional<Error> open_error_;  // why the named file could not be opened
    IGraphBuilder* graph_ = nullptr;
    IMediaControl* control_ = nullptr;
    IMediaPosition* position_ = nullptr;
    bool playing_ = false;
    bool silent_ = false;
    double last_position_ = 0.0;
    double length_ = 0.0;  // against the clock: how long the recording plays
    std::chrono::steady_clock::time_point started_;
};

}  // namespace tavrin::platform::win32
