#include "gst/mpeg_audio_sniff.h"

#include <fcntl.h>
#include <unistd.h>

#include "audio/mpeg_audio_sniff.h"

namespace tavrin::platform::gst {

bool looks_like_mpeg_audio(const std::string& path) {
    // Non-blocking: a file that turned into a pipe since it was checked
    // must not hold the caller.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool mpeg = audio::looks_like_mpeg_audio([fd](std::uint64_t offset, std::span<std::uint8_t> into) {
        const ssize_t got = pread(fd, into.data(), into.size(), static_cast<off_t>(offset));
        return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
    });
    close(fd);
    return mpeg;
}

}  // namespace tavrin::platform::gst
