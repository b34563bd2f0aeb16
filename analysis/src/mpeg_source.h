#pragma once
// An MPEG audio file decoded frame by frame into mono float samples at a
// reduced rate (a quarter or half of the file's own where that stays at or
// above 8 kHz): enough for the speech band, and the decoder's synthesis
// does a quarter of the work. Tags are skipped, never kept in memory.
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "tavrin/core/expected.h"

struct mpg123_handle_struct;

namespace tavrin::analysis {

class MpegSource final {
public:
    // Takes `file` (opened for binary reading) whatever the outcome.
    static Expected<std::unique_ptr<MpegSource>> open(std::FILE* file);
    ~MpegSource();
    MpegSource(const MpegSource&) = delete;
    MpegSource& operator=(const MpegSource&) = delete;

    long rate() const { return rate_; }

    // How long the whole stream plays, from its frame headers (a scan that
    // decodes nothing); afterwards the source is at its start again.
    Expected<double> seconds();

    enum class Step { Samples, End };
    // The samples of the next frame (valid until the next call); End at the
    // end of the stream or where the rest cannot be decoded.
    Step next(std::span<const float>& samples);

private:
    MpegSource(std::FILE* file, mpg123_handle_struct* handle) : file_(file), handle_(handle) {}
    Expected<void> start(int down_sample);

    std::FILE* file_;
    mpg123_handle_struct* handle_;
    long rate_ = 0;
};

}  // namespace tavrin::analysis
