#include "gst/gst_audio_player.h"

#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace tavrin::platform::gst {

namespace {

constexpr guint kPlayFlagAudio = 1u << 1;
constexpr guint kPlayFlagSoftVolume = 1u << 4;

bool gst_ready() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = gst_init_check(nullptr, nullptr, nullptr); });
    return ok;
}

// The system's audio output, or, when this machine has none that opens, a
// sink that throws the samples away at the pace of the clock: the recording
// then still "plays" silently and its position runs in real time.
GstElement* make_audio_sink(bool allow_device) {
    if (allow_device) {
        if (GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr)) {
            if (gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
                gst_element_set_state(sink, GST_STATE_NULL);
                return sink;
            }
            gst_element_set_state(sink, GST_STATE_NULL);
            gst_object_ref_sink(sink);
            gst_object_unref(sink);
        }
    }
    GstElement* fake = gst_element_factory_make("fakesink", nullptr);
    if (fake) g_object_set(fake, "sync", TRUE, nullptr);
    return fake;
}

std::string error_text(GstMessage* msg, bool* from_device, GstElement* sink) {
    GError* err = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(msg, &err, &debug);
    std::string text = err && err->message ? err->message : "playback error";
    if (from_device)
        *from_device = err && err->domain == GST_RESOURCE_ERROR && sink &&
                       (GST_MESSAGE_SRC(msg) == GST_OBJECT(sink) ||
                        gst_object_has_as_ancestor(GST_MESSAGE_SRC(msg), GST_OBJECT(sink)));
    if (err) g_error_free(err);
    g_free(debug);
    return text;
}

bool readable_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

GstAudioPlayer::GstAudioPlayer(int preroll_timeout_ms) : preroll_timeout_ms_(preroll_timeout_ms) {}

GstAudioPlayer::~GstAudioPlayer() { drop_pipeline(); }

void GstAudioPlayer::drop_pipeline() {
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
    playing_ = false;
    ended_ = false;
    last_position_ = 0.0;
}

void GstAudioPlayer::set_file(const std::string& path) {
    drop_pipeline();
    path_ = path;
}

GstAudioPlayer::Preroll GstAudioPlayer::preroll(GstElement* sink, std::string& why) {
    pipeline_ = gst_element_factory_make("playbin", nullptr);
    if (!pipeline_ || !sink) {
        if (sink) {
            gst_object_ref_sink(sink);
            gst_object_unref(sink);
        }
        why = "the GStreamer playbin is not installed";
        return Preroll::Failed;
    }
    gchar* uri = gst_filename_to_uri(path_.c_str(), nullptr);
    g_object_set(pipeline_, "uri", uri, "audio-sink", sink, "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
    g_free(uri);

    GstBus* bus = gst_element_get_bus(pipeline_);
    Preroll result = Preroll::Failed;
    why = "the file could not be opened in time";
    // A failed state change also leaves its reason on the bus, read below.
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    const GstClockTime deadline = gst_util_get_timestamp() + GstClockTime(preroll_timeout_ms_) * GST_MSECOND;
    for (;;) {
        GstClockTime now = gst_util_get_timestamp();
        if (now >= deadline) break;
        GstMessage* msg = gst_bus_timed_pop_filtered(
            bus, deadline - now, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_EOS));
        if (!msg) break;
        GstMessageType type = GST_MESSAGE_TYPE(msg);
        if (type == GST_MESSAGE_ERROR) {
            bool from_device = false;
            why = error_text(msg, &from_device, sink);
            result = from_device ? Preroll::SinkFailed : Preroll::Failed;
        } else if (type == GST_MESSAGE_EOS) {
            why = "the file holds no audio";
        } else if (GST_MESSAGE_SRC(msg) == GST_OBJECT(pipeline_)) {
            gint streams = 0;
            g_object_get(pipeline_, "n-audio", &streams, nullptr);
            if (streams > 0) result = Preroll::Ok;
            else why = "the file holds no audio";
        } else {
            gst_message_unref(msg);
            continue;
        }
        gst_message_unref(msg);
        break;
    }
    gst_object_unref(bus);
    return result;
}

Expected<void> GstAudioPlayer::run() {
    drop_pipeline();
    if (path_.empty()) return Error{"no file to play"};
    if (!readable_file(path_)) return Error{"cannot read " + path_};
    if (!gst_ready()) return Error{"GStreamer cannot start"};

    std::string why;
    Preroll result = preroll(make_audio_sink(true), why);
    if (result == Preroll::SinkFailed) {
        // The audio device refused at the last moment: play against the clock.
        drop_pipeline();
        result = preroll(make_audio_sink(false), why);
    }
    if (result != Preroll::Ok) {
        drop_pipeline();
        return Error{path_ + ": " + why};
    }
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        drop_pipeline();
        return Error{path_ + ": playback could not start"};
    }
    playing_ = true;
    return {};
}

void GstAudioPlayer::read_bus() {
    GstBus* bus = gst_element_get_bus(pipeline_);
    while (GstMessage* msg = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS))) {
        // At the end, and after a failure in mid-play, the position stays
        // where the audio stopped.
        if (!ended_) {
            gint64 duration = 0;
            if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS &&
                gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0)
                last_position_ = std::max(last_position_, static_cast<double>(duration) / GST_SECOND);
            ended_ = true;
        }
        gst_message_unref(msg);
    }
    gst_object_unref(bus);
}

Expected<double> GstAudioPlayer::current_position() {
    if (!playing_ || !pipeline_) return Error{"nothing is playing"};
    read_bus();
    if (ended_) return last_position_;
    gint64 position = 0;
    if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) && position >= 0)
        last_position_ = std::max(last_position_, static_cast<double>(position) / GST_SECOND);
    return last_position_;
}

}  // namespace tavrin::platform::gst
