#pragma once
// The audio player of a copy that shares one audio position (audio_position_share.h):
// it plays through `real` when it is the first, and otherwise reports the
// position of the copy that plays.
//
// A copy that follows believes only what makes sense: a word written within
// the last few seconds, naming a start that puts the position inside the
// recording. The playing copy writes its word again every second, so one
// bad write is soon replaced. When the playing copy goes, or its word has
// not been believable for a while, a follower takes its part and plays on
// from where the recording is; a failure is believed once it has stood
// that long.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "audio_position_share.h"

namespace tavrin::platform::audio {
class LengthCounter;
}

namespace tavrin::platform::x11 {

class SharedAudioPlayer final : public AudioPlayer {
public:
    using WallClock = std::function<std::int64_t()>;  // ms since 1970
    SharedAudioPlayer(std::unique_ptr<AudioPlayer> real, std::shared_ptr<AudioPositionShare> share, WallClock wall_ms);
    ~SharedAudioPlayer() override;
    void set_file(const std::string& path) override;
    Expected<void> run() override;
    Expected<double> current_position() override;

    // The playing copy writes its word at least this often.
    static constexpr std::int64_t kRewriteMs = 1000;
    // A word older than this is not believed.
    static constexpr std::int64_t kStaleMs = 3000;
    // How long a follower goes without a believable word, or with a failure
    // standing, before it acts on it.
    static constexpr std::int64_t kPatienceMs = 4000;

private:
    Expected<void> lead_from(double seconds);
    Expected<double> lead_position();
    Expected<double> follow();
    bool believable(const AudioPositionShare::Reading& r, std::int64_t now);
    double estimate(std::int64_t now) const;
    double max_seconds();

    std::unique_ptr<AudioPlayer> real_;
    std::shared_ptr<AudioPositionShare> share_;
    WallClock wall_ms_;
    std::unique_ptr<audio::LengthCounter> counter_;
    double length_s_ = -1.0;
    enum class Part { NotStarted, Leading, Following } part_ = Part::NotStarted;
    std::optional<std::int64_t> origin_ms_;
    std::int64_t published_origin_ = 0, published_at_ = 0;
    std::int64_t believed_at_ = 0;              // the last believable word, or the start of following
    std::optional<std::int64_t> failed_since_;  // a failure standing since
};

}  // namespace tavrin::platform::x11
