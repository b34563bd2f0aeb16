// Starting playback on GStreamer: the output that opens and the decoding
// pipeline to it, made on the player's starter thread.
#include "gst/gst_audio_player.h"

#include <mutex>
#include <vector>

namespace tavrin::platform::gst {

namespace {

// The device holds two seconds and asks for more half a second at a time,
// and the decoder hands on a quarter of a second at once: a few wake-ups a
// second instead of one per 26 ms frame.
constexpr gint64 kDeviceBufferUs = 2'000'000;
constexpr gint64 kDeviceRefillUs = 500'000;
constexpr gint64 kDecoderChunkNs = 250 * GST_MSECOND;

bool gst_ready() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = gst_init_check(nullptr, nullptr, nullptr); });
    return ok;
}

void set_if_present(GstElement* e, const char* property, gint64 value) {
    if (GParamSpec* p = g_object_class_find_property(G_OBJECT_GET_CLASS(e), property)) {
        GValue v = G_VALUE_INIT;
        g_value_init(&v, G_TYPE_INT64);
        g_value_set_int64(&v, value);
        GValue converted = G_VALUE_INIT;
        g_value_init(&converted, p->value_type);
        if (g_value_transform(&v, &converted)) g_object_set_property(G_OBJECT(e), property, &converted);
        g_value_unset(&converted);
        g_value_unset(&v);
    }
}

// The best audio output of this machine that opens, as GStreamer ranks
// them; null when none does (no sound server, no card).
GstElement* open_audio_sink() {
    GList* factories = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_SINK | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    factories = g_list_sort(factories, gst_plugin_feature_rank_compare_func);
    GstElement* found = nullptr;
    for (GList* f = factories; f && !found; f = f->next) {
        GstElement* sink = gst_element_factory_create(GST_ELEMENT_FACTORY(f->data), nullptr);
        if (!sink) continue;
        gst_object_ref_sink(sink);
        if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) {
            found = sink;
        } else {
            gst_element_set_state(sink, GST_STATE_NULL);
            gst_object_unref(sink);
        }
    }
    gst_plugin_feature_list_free(factories);
    return found;
}

// The parser keeps a seek index of what it has read while its input can
// seek, an entry every tenth of a second or so, which would grow the memory
// all through a recitation. A recitation played from its start never
// seeks, so then it is told that its input cannot.
GstPadProbeReturn refuse_seeking(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) != GST_QUERY_SEEKING) return GST_PAD_PROBE_OK;
    GstFormat format = GST_FORMAT_BYTES;
    gst_query_parse_seeking(query, &format, nullptr, nullptr, nullptr);
    gst_query_set_seeking(query, format, FALSE, 0, -1);
    return GST_PAD_PROBE_HANDLED;
}

// filesrc ! mpegaudioparse ! `rest`, linked in that order; null (and the
// elements released) when an element is missing or a link fails.
GstElement* make_pipeline(const std::string& path, std::vector<GstElement*> rest, bool seekable) {
    std::vector<GstElement*> chain{gst_element_factory_make("filesrc", nullptr),
                                   gst_element_factory_make("mpegaudioparse", nullptr)};
    chain.insert(chain.end(), rest.begin(), rest.end());
    GstElement* pipeline = gst_pipeline_new(nullptr);
    bool ok = true;
    for (GstElement* e : chain) {
        if (e) gst_bin_add(GST_BIN(pipeline), e);
        else ok = false;
    }
    if (ok) g_object_set(chain[0], "location", path.c_str(), nullptr);
    if (ok && !seekable) {
        GstPad* parser_input = gst_element_get_static_pad(chain[1], "sink");
        gst_pad_add_probe(parser_input, GST_PAD_PROBE_TYPE_QUERY_UPSTREAM, refuse_seeking, nullptr, nullptr);
        gst_object_unref(parser_input);
    }
    for (std::size_t i = 0; ok && i + 1 < chain.size(); ++i) ok = gst_element_link(chain[i], chain[i + 1]);
    if (!ok) {
        gst_object_unref(pipeline);
        return nullptr;
    }
    return pipeline;
}

}  // namespace

// The output that opens, the decoding pipeline to it, set playing; without
// an output, nothing.
GstAudioPlayer::Start GstAudioPlayer::start(const std::string& path, bool seekable) {
    Start s;
    if (!gst_ready()) {
        s.failure = "GStreamer cannot start";
        return s;
    }
    if (GstElement* sink = open_audio_sink()) {
        set_if_present(sink, "buffer-time", kDeviceBufferUs);
        set_if_present(sink, "latency-time", kDeviceRefillUs);
        GstElement* decoder = gst_element_factory_make("mpg123audiodec", nullptr);
        if (decoder) set_if_present(decoder, "min-latency", kDecoderChunkNs);
        // Conversion and resampling pass the audio through untouched when
        // the device takes the file's own format, as sound servers do.
        s.pipeline = make_pipeline(path,
                                   {decoder, gst_element_factory_make("audioconvert", nullptr),
                                    gst_element_factory_make("audioresample", nullptr), sink},
                                   seekable);
        gst_object_unref(sink);
        // An output that will not start after all: play against the clock.
        if (s.pipeline && gst_element_set_state(s.pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
            s.mode = Mode::Device;
            s.sink = sink;
            return s;
        }
        if (s.pipeline) {
            gst_element_set_state(s.pipeline, GST_STATE_NULL);
            gst_object_unref(s.pipeline);
            s.pipeline = nullptr;
        }
    }
    s.mode = Mode::Clock;
    return s;
}

}  // namespace tavrin::platform::gst
