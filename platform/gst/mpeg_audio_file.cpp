#include "gst/mpeg_audio_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace tavrin::platform::gst {

namespace {

// Runs `use` with a reader of the file; `fallback` when it cannot be opened.
template <class Result, class Use>
Result with_reader(const std::string& path, Result fallback, Use use) {
    // Non-blocking: a file that turned into a pipe since it was checked
    // must not hold the caller.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fallback;
    const Result result = use([fd](std::uint64_t offset, std::span<std::uint8_t> into) {
        const ssize_t got = pread(fd, into.data(), into.size(), static_cast<off_t>(offset));
        return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
    });
    close(fd);
    return result;
}

}  // namespace

bool looks_like_mpeg_audio(const std::string& path) {
    return with_reader(path, false, [](const audio::ReadAt& read) { return audio::looks_like_mpeg_audio(read); });
}

audio::AudioLength mpeg_audio_length(const std::string& path, const std::function<bool()>& go_on) {
    return with_reader(path, audio::AudioLength{},
                       [&](const audio::ReadAt& read) { return audio::mpeg_audio_length(read, go_on); });
}

}  // namespace tavrin::platform::gst
