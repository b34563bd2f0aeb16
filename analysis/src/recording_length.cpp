// recording_seconds: the length from the frame headers, without decoding.
#include <filesystem>
#include <system_error>

#include "mpeg_source.h"
#include "tavrin/analysis/recording.h"
#include "tavrin/core/files.h"

namespace tavrin::analysis {

Expected<double> recording_seconds(const std::string& path, const std::atomic<bool>& cancel) {
    std::error_code ec;
    const std::filesystem::path native(std::u8string(path.begin(), path.end()));
    const auto status = std::filesystem::status(native, ec);
    if (ec || !std::filesystem::exists(status)) return Error{"no such file"};
    // A FIFO or a device could keep the reader waiting for ever.
    if (!std::filesystem::is_regular_file(status)) return Error{"not a regular file"};
    if (std::filesystem::file_size(native, ec) == 0 || ec) return Error{"an empty file"};
    if (cancel) return Error{"cancelled"};
    std::FILE* file = core::open_file(path, "rb");
    if (!file) return Error{"cannot be opened"};
    auto source = MpegSource::open(file);
    if (!source) return source.error();
    auto seconds = (*source)->seconds();
    if (!seconds) return seconds.error();
    return *seconds;
}

}  // namespace tavrin::analysis
