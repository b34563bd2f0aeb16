#pragma once
// The audio player on GStreamer. Nothing here makes the caller wait:
// run() looks at the start of the file and returns; GStreamer is started,
// the output opened and the pipeline set playing on a starter thread, and
// the bus is read whenever the program asks for the position. Until the
// audio has begun the position is 0.
//
// With a sound device the file is parsed, decoded and played with large
// device buffers. Without one nothing is decoded at all: the recording's
// length is counted from its MPEG frames, and the position follows the
// real-time clock from the start up to that length, as a recording played
// to nobody would. The length is counted on a thread of its own, within a
// bound; until it is known, or when the bound cut it short, the clock runs
// on without an end.
#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tavrin/platform/platform.h"

namespace tavrin::platform::audio {
class LengthCounter;
}

namespace tavrin::platform::gst {

class GstAudioPlayer final : public AudioPlayer {
public:
    GstAudioPlayer();
    ~GstAudioPlayer() override;
    GstAudioPlayer(const GstAudioPlayer&) = delete;
    GstAudioPlayer& operator=(const GstAudioPlayer&) = delete;

    void set_file(const std::string& path) override;
    Expected<void> run() override;
    Expected<void> run_from(double seconds) override;
    Expected<double> current_position() override;

    enum class Mode { Stopped, Device, Clock };

private:
    // What the starter thread hands over: the pipeline set playing, or why
    // there is none.
    struct Start {
        Mode mode = Mode::Stopped;
        GstElement* pipeline = nullptr;
        GstElement* sink = nullptr;
        std::string failure;
    };
    // Made on the starter thread (gst_pipeline.cpp); `seekable` when the
    // playback is to be moved part-way in.
    static Start start(const std::string& path, bool seekable);
    bool started();
    bool start_clock();
    void drop_pipeline();
    void stop();
    void read_bus();
    void on_error(GstMessage* msg);
    void on_eos();
    double clock_position() const;
    void take_length();

    std::string path_;
    std::thread starter_;
    std::atomic<bool> start_done_{false};
    Start start_;  // written by the starter before start_done_
    Mode mode_ = Mode::Stopped;
    GstElement* pipeline_ = nullptr;
    GstElement* sink_ = nullptr;  // owned by the pipeline
    std::chrono::steady_clock::time_point started_{};
    bool prerolled_ = false;  // the device pipeline has its first audio
    bool ended_ = false;      // at the end, or stopped by a failure in mid-play
    double last_position_ = 0.0;
    double from_ = 0.0;                              // where in the recording playback starts
    bool sought_ = false;                            // the device pipeline has been moved there
    double length_ = -1.0;                           // seconds, once counted for playing against the clock
    std::unique_ptr<audio::LengthCounter> counter_;  // while the length is being counted
    std::string failure_;                            // found unplayable after run() returned
};

}  // namespace tavrin::platform::gst
