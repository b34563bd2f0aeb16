/*
 * Plays an MP3 through GStreamer without making the caller wait. run_from checks the file, then a
 * starter thread builds the pipeline into start_ and sets start_done_. Each position query drains
 * the bus for errors, the end and preroll, makes any pending seek, and takes the counted length.
 * Without a device the position is time since the start, offset by from_ and capped at the counted
 * length. stop() joins any starter and resets all state; set_file, run_from and the destructor
 * each call it first.
 */
#include "gst/gst_audio_player.h"

#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "audio/length_counter.h"
#include "gst/mpeg_audio_file.h"

namespace tavrin::platform::gst {

namespace {

bool readable_file(const std::string& path) {
    struct stat st {};
    // Only an existing regular file this process may read passes; directories and missing paths
    // fail.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

std::string error_text(GstMessage* msg) {
    GError* err = nullptr;
    gchar* debug = nullptr;
    // Parsing hands over err and debug, and both are freed here; with no message the generic text
    // is used.
    gst_message_parse_error(msg, &err, &debug);
    std::string text = err && err->message ? err->message : "playback error";
    if (err) g_error_free(err);
    g_free(debug);
    return text;
}

// GST_SECOND nanoseconds make one second: 1500000000 gives 1.5.
double seconds(gint64 ns) { return static_cast<double>(ns) / GST_SECOND; }

}  // namespace

GstAudioPlayer::GstAudioPlayer() = default;
GstAudioPlayer::~GstAudioPlayer() { stop(); }

void GstAudioPlayer::drop_pipeline() {
    if (pipeline_) {
        // The pipeline is set to NULL before the last reference goes, so it gives up the device
        // and its threads; sink_ is only borrowed and is cleared, not released.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    pipeline_ = nullptr;
    sink_ = nullptr;
}

void GstAudioPlayer::stop() {
    // The starter writes start_, so it is joined first and a pipeline it made is taken into
    // pipeline_ to be dropped below, not lost.
    if (starter_.joinable()) {
        starter_.join();
        pipeline_ = start_.pipeline;
        start_ = {};
    }
    start_done_ = false;
    counter_.reset();
    drop_pipeline();
    mode_ = Mode::Stopped;
    prerolled_ = false;
    ended_ = false;
    last_position_ = 0.0;
    from_ = 0.0;
    sought_ = false;
    length_ = -1.0;
    failure_.clear();
}

void GstAudioPlayer::set_file(const std::string& path) {
    stop();
    path_ = path;
}

bool GstAudioPlayer::start_clock() {
    mode_ = Mode::Clock;
    // The length is counted in the background within kLengthCountBudget; until take_length gets
    // it, the clock runs without an end.
    counter_ = std::make_unique<audio::LengthCounter>(
        [path = path_](const std::function<bool()>& go_on) { return mpeg_audio_length(path, go_on); },
        audio::kLengthCountBudget);
    return true;
}

// The counted length, once the count is done. A count cut short by its
// bound leaves the length unknown; one that found no frame is a failure.
void GstAudioPlayer::take_length() {
    const auto counted = counter_ ? counter_->result() : std::nullopt;
    // The result stays empty while the count runs, so each position query tries again.
    if (!counted) return;
    counter_.reset();
    if (!counted->whole) return;
    if (counted->seconds > 0.0) length_ = counted->seconds;
    else failure_ = "no MPEG audio frames could be read";
}

// Takes over what the starter thread made, once it is done.
bool GstAudioPlayer::started() {
    if (!starter_.joinable()) return true;
    // The acquire load pairs with the starter's release store, so start_ is complete when read.
    if (!start_done_.load(std::memory_order_acquire)) return false;
    starter_.join();
    // The exchange clears start_, so a later stop() cannot take the same pipeline a second time.
    Start s = std::exchange(start_, {});
    failure_ = s.failure;
    if (s.mode == Mode::Device) {
        mode_ = Mode::Device;
        pipeline_ = s.pipeline;
        sink_ = s.sink;
    } else if (failure_.empty()) {
        start_clock();
    }
    return true;
}

Expected<void> GstAudioPlayer::run() { return run_from(0.0); }

Expected<void> GstAudioPlayer::run_from(double seconds) {
    stop();
    // These checks run before any thread, so a bad path fails at once.
    if (path_.empty()) return Error{"no file to play"};
    if (!readable_file(path_)) return Error{"cannot read " + path_};
    if (!looks_like_mpeg_audio(path_)) return Error{path_ + ": not an MP3 recording"};
    started_ = std::chrono::steady_clock::now();
    mode_ = Mode::Clock;  // until the starter is done: time runs, nothing is heard yet
    // from_ and last_position_ move together, so the position never reports earlier than the start
    // point; zero or less starts at 0.
    if (seconds > 0.0) from_ = last_position_ = seconds;
    // The path and seekable are captured by value, so the thread reads no member the caller may
    // change; only start_ and start_done_ are shared.
    starter_ = std::thread([this, path = path_, seekable = from_ > 0.0] {
        start_ = start(path, seekable);
        start_done_.store(true, std::memory_order_release);
    });
    return {};
}

void GstAudioPlayer::on_error(GstMessage* msg) {
    const bool from_sink = sink_ && (GST_MESSAGE_SRC(msg) == GST_OBJECT(sink_) ||
                                     gst_object_has_as_ancestor(GST_MESSAGE_SRC(msg), GST_OBJECT(sink_)));
    // Once audio has played, a failure ends playback and freezes the position.
    if (mode_ == Mode::Device && prerolled_) {
        // A failure in mid-play: the position stays where the audio stopped.
        ended_ = true;
        return;
    }
    // The clock keeps started_ from run_from, so its time counts from the original start.
    if (mode_ == Mode::Device && from_sink) {
        // The device refused at the last moment: play against the clock.
        drop_pipeline();
        if (start_clock()) return;
    }
    failure_ = error_text(msg);
    drop_pipeline();
}

void GstAudioPlayer::on_eos() {
    gint64 duration = 0, position = 0;
    double end = 0.0;
    // The end is the duration, else the last position, else 0; max keeps the position from going
    // back.
    if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0) end = seconds(duration);
    else if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) && position > 0) end = seconds(position);
    last_position_ = std::max(last_position_, end);
    ended_ = true;
}

void GstAudioPlayer::read_bus() {
    const auto wanted = GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_ASYNC_DONE);
    // The bus is fetched each time round because on_error may drop the pipeline; popping never
    // blocks and the loop stops when the bus is empty.
    while (pipeline_ && !ended_) {
        GstBus* bus = gst_element_get_bus(pipeline_);
        GstMessage* msg = gst_bus_pop_filtered(bus, wanted);
        gst_object_unref(bus);
        if (!msg) break;
        switch (GST_MESSAGE_TYPE(msg)) {
            case GST_MESSAGE_ERROR: on_error(msg); break;
            case GST_MESSAGE_EOS: on_eos(); break;
            // Only ASYNC_DONE from the pipeline itself marks preroll; those from its elements
            // change nothing.
            default: prerolled_ = prerolled_ || GST_MESSAGE_SRC(msg) == GST_OBJECT(pipeline_); break;
        }
        // Once the pipeline has its first audio it can be moved to where a
        // recitation under way is.
        if (prerolled_ && !sought_ && from_ > 0.0 && pipeline_) {
            // Set before seeking so the move happens once.
            sought_ = true;
            gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                                    static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                    static_cast<gint64>(from_ * GST_SECOND));
        }
        gst_message_unref(msg);
    }
}

double GstAudioPlayer::clock_position() const {
    // From 30 s with 5 s elapsed and a length of 32 s, this gives 32.
    const double elapsed = from_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return length_ >= 0.0 ? std::min(elapsed, length_) : elapsed;
}

Expected<double> GstAudioPlayer::current_position() {
    if (mode_ == Mode::Stopped) return Error{"nothing is playing"};
    // While the starter runs the position stays at 0 or at from_.
    if (!started()) return last_position_;
    read_bus();
    take_length();
    if (!failure_.empty()) return Error{path_ + ": " + failure_};
    if (mode_ == Mode::Clock) {
        // max keeps the clock from stepping back after a restart.
        last_position_ = std::max(last_position_, clock_position());
        return last_position_;
    }
    gint64 position = 0;
    // Before the device has its first audio the position is 0, as for any
    // recording that has not yet begun.
    if (!ended_ && prerolled_ && gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) && position >= 0)
        last_position_ = std::max(last_position_, seconds(position));
    return last_position_;
}

}  // namespace tavrin::platform::gst
