#include "shared_audio_player.h"

#include <algorithm>
#include <cstdlib>

#include "audio/length_counter.h"
#include "gst/mpeg_audio_file.h"

namespace tavrin::platform::x11 {

namespace {
// A drift of the leader's clock smaller than this is not worth telling.
constexpr std::int64_t kDriftMs = 20;
// How far a word may be ahead of our clock, or a start after now.
constexpr std::int64_t kAheadMs = 2000;
// The longest recording believed while this copy's own count is not done.
constexpr double kUnknownLengthS = 3 * 3600.0;
}  // namespace

SharedAudioPlayer::SharedAudioPlayer(std::unique_ptr<AudioPlayer> real, std::shared_ptr<AudioPositionShare> share,
                                     WallClock wall_ms)
    : real_(std::move(real)), share_(std::move(share)), wall_ms_(std::move(wall_ms)) {}

SharedAudioPlayer::~SharedAudioPlayer() = default;

void SharedAudioPlayer::set_file(const std::string& path) {
    real_->set_file(path);
    // The recording's own length bounds what a follower believes.
    length_s_ = -1.0;
    counter_ = std::make_unique<audio::LengthCounter>(
        [path](const std::function<bool()>& go_on) { return gst::mpeg_audio_length(path, go_on); },
        audio::kLengthCountBudget);
}

double SharedAudioPlayer::max_seconds() {
    if (counter_) {
        if (auto counted = counter_->result()) {
            if (counted->whole && counted->seconds > 0) length_s_ = counted->seconds;
            counter_.reset();
        }
    }
    return length_s_ > 0 ? length_s_ + kAheadMs / 1000.0 : kUnknownLengthS;
}

Expected<void> SharedAudioPlayer::run() {
    if (share_->claim()) return lead_from(0.0);
    part_ = Part::Following;
    believed_at_ = wall_ms_();
    return {};
}

Expected<void> SharedAudioPlayer::lead_from(double seconds) {
    part_ = Part::Leading;
    const std::int64_t now = wall_ms_();
    auto started = seconds > 0 ? real_->run_from(seconds) : real_->run();
    if (!started) {
        share_->publish_failure(now);
        return started;
    }
    published_origin_ = now - static_cast<std::int64_t>(seconds * 1000.0);
    published_at_ = now;
    share_->publish_origin(published_origin_, now);
    return started;
}

Expected<double> SharedAudioPlayer::current_position() {
    if (part_ == Part::Following) return follow();
    if (part_ == Part::Leading) return lead_position();
    return real_->current_position();
}

Expected<double> SharedAudioPlayer::lead_position() {
    auto position = real_->current_position();
    const std::int64_t now = wall_ms_();
    if (!position) {
        share_->publish_failure(now);
        return position;
    }
    // The audio runs on its own clock: keep the others on it, and say it
    // again every second so that no other write stands for long.
    const std::int64_t origin = now - static_cast<std::int64_t>(*position * 1000.0);
    if (std::llabs(origin - published_origin_) >= kDriftMs || now - published_at_ >= kRewriteMs) {
        published_origin_ = origin;
        published_at_ = now;
        share_->publish_origin(origin, now);
    }
    return position;
}

bool SharedAudioPlayer::believable(const AudioPositionShare::Reading& r, std::int64_t now) {
    if (!r.origin_wall_ms || !r.written_wall_ms) return false;
    if (*r.written_wall_ms < now - kStaleMs || *r.written_wall_ms > now + kAheadMs) return false;
    const std::int64_t position_ms = now - *r.origin_wall_ms;
    return position_ms >= -kAheadMs && position_ms <= static_cast<std::int64_t>(max_seconds() * 1000.0);
}

double SharedAudioPlayer::estimate(std::int64_t now) const {
    if (!origin_ms_) return 0.0;
    return static_cast<double>(std::max<std::int64_t>(0, now - *origin_ms_)) / 1000.0;
}

Expected<double> SharedAudioPlayer::follow() {
    const AudioPositionShare::Reading reading = share_->read();
    const std::int64_t now = wall_ms_();
    // The playing copy is gone: one of the followers plays on from here.
    if (!reading.owner) {
        if (!share_->claim()) return estimate(now);
        if (auto started = lead_from(estimate(now)); !started) return started.error();
        return real_->current_position();
    }
    if (reading.failed) {
        if (!failed_since_) failed_since_ = now;
        if (now - *failed_since_ >= kPatienceMs) return Error{"the copy that plays the recitation cannot play it"};
        return estimate(now);
    }
    failed_since_.reset();
    if (believable(reading, now)) {
        origin_ms_ = reading.origin_wall_ms;
        believed_at_ = now;
    } else if (now - believed_at_ >= kPatienceMs && share_->take_from(reading.owner)) {
        // Whoever holds the part says nothing that can be believed.
        if (auto started = lead_from(estimate(now)); !started) return started.error();
        return real_->current_position();
    }
    return estimate(now);
}

}  // namespace tavrin::platform::x11
