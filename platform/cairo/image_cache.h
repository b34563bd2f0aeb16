#pragma once
// Cairo copies of the program's images, kept by image id, and for smooth
// stretching also pre-scaled copies per destination size: the background is
// stretched over the whole screen and repainted in small pieces many times
// a second, so filtering it once pays off.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavrin/platform/platform.h"

namespace tavrin::platform::cairo {

class ImageCache final {
public:
    ImageCache() = default;
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // New references: the caller destroys them after use.
    cairo_surface_t* original(const Image& image);
    // The image filtered to w x h, or null when that size is too large to keep.
    cairo_surface_t* scaled(const Image& image, int w, int h);
    // The same, only if it is already kept.
    cairo_surface_t* cached_scaled(const Image& image, int w, int h) { return lookup(scaled_, image, w, h); }

private:
    struct Entry {
        std::uint64_t id;
        int src_w, src_h, w, h;
        cairo_surface_t* surface;
        std::uint64_t last_use;
    };
    cairo_surface_t* lookup(std::vector<Entry>& list, const Image& image, int w, int h);
    void insert(std::vector<Entry>& list, const Image& image, int w, int h, cairo_surface_t* s);
    std::vector<Entry> originals_;
    std::vector<Entry> scaled_;
    std::uint64_t tick_ = 0;
};

}  // namespace tavrin::platform::cairo
