// read_envelope: the file checks, the decoding loop and its bounds.
#include <filesystem>
#include <string>
#include <system_error>

#include "mpeg_source.h"
#include "speech_band.h"
#include "tavrin/analysis/recording.h"
#include "tavrin/core/files.h"

namespace tavrin::analysis {

namespace {

// The path as the file system spells it, from UTF-8 on every system.
std::filesystem::path native_path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Only a regular, non-empty file is read: a FIFO or a device could block
// the reader for ever or never end, and a folder has nothing to decode.
Expected<void> check_file(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(native_path(path), ec);
    if (ec || !std::filesystem::exists(status)) return Error{"no such file: " + path};
    if (!std::filesystem::is_regular_file(status)) return Error{"not a regular file: " + path};
    const auto size = std::filesystem::file_size(native_path(path), ec);
    if (ec) return Error{"cannot read the size of " + path};
    if (size == 0) return Error{"empty file: " + path};
    return {};
}

}  // namespace

Expected<Envelope> read_envelope(const std::string& path, const std::atomic<bool>& cancel) {
    if (const Expected<void> checked = check_file(path); !checked) return checked.error();
    std::FILE* file = core::open_file(path, "rb");
    if (!file) return Error{"cannot open " + path};
    Expected<std::unique_ptr<MpegSource>> opened = MpegSource::open(file);
    if (!opened) return Error{opened.error().message + ": " + path};
    MpegSource& source = *opened.value();

    SpeechBandMeter meter(source.rate());
    Envelope envelope;
    envelope.hop_seconds = SpeechBandMeter::kHopSeconds;
    const auto max_samples = static_cast<long long>(kMaxAnalysedSeconds * static_cast<double>(source.rate()));
    long long samples_read = 0;
    std::span<const float> samples;
    while (source.next(samples) == MpegSource::Step::Samples) {
        if (cancel.load(std::memory_order_relaxed)) return Error{"cancelled"};
        samples_read += static_cast<long long>(samples.size());
        if (samples_read > max_samples) return Error{"longer than the analysis allows: " + path};
        meter.add(samples, envelope);
    }
    if (cancel.load(std::memory_order_relaxed)) return Error{"cancelled"};
    if (samples_read == 0) return Error{"no audio could be decoded: " + path};
    meter.finish(envelope);
    envelope.level_db.shrink_to_fit();
    envelope.vowel_bands.shrink_to_fit();
    envelope.seconds = static_cast<double>(samples_read) / static_cast<double>(source.rate());
    return envelope;
}

}  // namespace tavrin::analysis
