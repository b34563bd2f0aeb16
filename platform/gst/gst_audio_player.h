#pragma once
// The recitation player: a GStreamer playbin driven from the caller's thread.
// Nothing here runs a thread or a main loop of its own; the bus is read
// whenever the program asks for the position.
#include <gst/gst.h>

#include <string>

#include "tavrin/platform/platform.h"

namespace tavrin::platform::gst {

class GstAudioPlayer final : public AudioPlayer {
public:
    // `preroll_timeout_ms` bounds how long run() waits for the file to be
    // opened and its first audio decoded.
    explicit GstAudioPlayer(int preroll_timeout_ms = 5000);
    ~GstAudioPlayer() override;
    GstAudioPlayer(const GstAudioPlayer&) = delete;
    GstAudioPlayer& operator=(const GstAudioPlayer&) = delete;

    void set_file(const std::string& path) override;
    Expected<void> run() override;
    Expected<double> current_position() override;

private:
    enum class Preroll { Ok, SinkFailed, Failed };
    Preroll preroll(GstElement* sink, std::string& why);
    void drop_pipeline();
    void read_bus();

    std::string path_;
    int preroll_timeout_ms_;
    GstElement* pipeline_ = nullptr;
    bool playing_ = false;
    bool ended_ = false;
    double last_position_ = 0.0;
};

}  // namespace tavrin::platform::gst
