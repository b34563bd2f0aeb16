#include "mpeg_source.h"

#include <mpg123.h>
#include <sys/types.h>

namespace tavrin::analysis {

namespace {

mpg123_ssize_t read_file(void* handle, void* buffer, size_t bytes) {
    auto* file = static_cast<std::FILE*>(handle);
    const size_t got = std::fread(buffer, 1, bytes, file);
    if (got == 0 && std::ferror(file)) return -1;
    return static_cast<mpg123_ssize_t>(got);
}

off_t seek_file(void* handle, off_t offset, int whence) {
    auto* file = static_cast<std::FILE*>(handle);
#ifdef _WIN32
    if (_fseeki64(file, offset, whence) != 0) return -1;
    return static_cast<off_t>(_ftelli64(file));
#else
    if (fseeko(file, offset, whence) != 0) return -1;
    return ftello(file);
#endif
}

// Lowest output rate that still holds the speech band up to 4 kHz.
constexpr long kMinRate = 8000;
constexpr long kResyncBytes = 256 * 1024;

}  // namespace

Expected<std::unique_ptr<MpegSource>> MpegSource::open(std::FILE* file) {
    int err = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &err);
    if (!handle) {
        std::fclose(file);
        return Error{"the MPEG decoder could not start"};
    }
    std::unique_ptr<MpegSource> source(new MpegSource(file, handle));
    // The file's own rate first; then a quarter or half of it where that
    // stays at or above kMinRate. Only rates that can be set up are asked
    // for: a format mpg123 cannot set up makes it print an error whatever
    // MPG123_QUIET says.
    const Expected<void> own = source->start(0);
    if (!own) return own.error();
    const long own_rate = source->rate_;
    for (const int down_sample : {2, 1}) {
        if ((own_rate >> down_sample) >= kMinRate && source->start(down_sample)) return source;
    }
    if (const Expected<void> again = source->start(0); !again) return again.error();
    return source;
}

Expected<void> MpegSource::start(int down_sample) {
    mpg123_close(handle_);
    if (std::fseek(file_, 0, SEEK_SET) != 0) return Error{"the file cannot be read"};
    // Tags are skipped unread (pictures of many megabytes never reach
    // memory); mono is mixed inside the synthesis, which halves its work.
    mpg123_param(handle_, MPG123_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2 | MPG123_MONO_MIX | MPG123_FORCE_FLOAT, 0.0);
    mpg123_param(handle_, MPG123_DOWN_SAMPLE, down_sample, 0.0);
    mpg123_param(handle_, MPG123_VERBOSE, 0, 0.0);
    // Damage in the middle of a file is skipped over, however long; a file
    // that is not MPEG at all is still refused after this much searching.
    mpg123_param(handle_, MPG123_RESYNC_LIMIT, kResyncBytes, 0.0);
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) {
        if (rates[i] >= kMinRate) mpg123_format(handle_, rates[i], MPG123_MONO, MPG123_ENC_FLOAT_32);
    }
    if (mpg123_replace_reader_handle(handle_, read_file, seek_file, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle_, file_) != MPG123_OK) {
        return Error{"the MPEG decoder could not open the file"};
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return Error{"not MPEG audio"};
    if (channels != MPG123_MONO || encoding != MPG123_ENC_FLOAT_32 || rate < kMinRate) {
        return Error{"no usable output format"};
    }
    rate_ = rate;
    return {};
}

MpegSource::~MpegSource() {
    mpg123_close(handle_);
    mpg123_delete(handle_);
    std::fclose(file_);
}

Expected<double> MpegSource::seconds() {
    if (mpg123_scan(handle_) != MPG123_OK) return Error{"the recording cannot be read through"};
    const off_t samples = mpg123_length(handle_);
    if (samples <= 0) return Error{"no audio frames"};
    return static_cast<double>(samples) / static_cast<double>(rate_);
}

MpegSource::Step MpegSource::next(std::span<const float>& samples) {
    for (;;) {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(handle_, &frame, &audio, &bytes);
        if (result == MPG123_NEW_FORMAT) continue;  // same format, as fixed above
        if (result != MPG123_OK) return Step::End;  // the end, or damage past resync
        samples = std::span<const float>(reinterpret_cast<const float*>(audio), bytes / sizeof(float));
        return Step::Samples;
    }
}

}  // namespace tavrin::analysis
