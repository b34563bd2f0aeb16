#pragma once
// Reads rectangles of the X screen through a shared-memory image, for the
// cover window benchmark's probe.
#include <cstdint>
#include <memory>

#include "tavrin/platform/platform.h"

namespace tavrin::bench {

double now_ms();  // CLOCK_MONOTONIC

class Grabber final {
public:
    Grabber();
    ~Grabber();
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    bool open();
    int width() const { return width_; }
    int height() const { return height_; }
    // 0xRRGGBB of one screen pixel.
    std::uint32_t pixel(int x, int y);
    // Pixels of exactly that colour in the rectangle.
    long count(const platform::PixelRect& r, std::uint32_t rgb);
    // A hash of the rectangle's pixels, to notice any change.
    std::uint64_t hash(const platform::PixelRect& r);

private:
    bool grab(const platform::PixelRect& r);
    std::uint32_t at(int x, int y) const;

    struct Shared;  // the display and the shared-memory image
    std::unique_ptr<Shared> x_;
    int width_ = 0, height_ = 0;
    platform::PixelRect grabbed_{};
};

}  // namespace tavrin::bench
