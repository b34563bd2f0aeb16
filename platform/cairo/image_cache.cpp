/*
 * Keeps cairo surfaces for the program's images in two lists, originals and smoothly scaled
 * copies, each held to its own byte budget by evicting the least recently used entry. An entry
 * matches only when id, source size and target size all agree, so an image whose size changes
 * under the same id gets a new entry. original converts the straight-alpha pixels once; scaled
 * builds on original and stretch_smooth. Each list holds one reference per surface, and every
 * surface it returns carries one more for the caller; tick_ counts uses to order eviction.
 */
#include "cairo/image_cache.h"

#include <algorithm>

#include "cairo/image_memory.h"
#include "cairo/stretch.h"

namespace tavrin::platform::cairo {

namespace {

// 96 MiB per list: a 1920 x 1080 copy takes about 8.3 MB, so roughly eleven fit.
constexpr std::size_t kBudgetBytes = 96u << 20;          // per list
constexpr long long kMaxScaledPixels = 4096LL * 4096LL;  // larger stretches are not kept

// Multiplied in size_t so large sizes do not overflow int.
std::size_t bytes_of(int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4; }

// Images arrive with straight alpha; cairo wants it premultiplied.
cairo_surface_t* make_surface(const Image& image) {
    // A zero-sized image still gets a 1 x 1 surface; the loops below then write no pixel.
    int w = std::max(1, image.width), h = std::max(1, image.height);
    cairo_surface_t* s = create_image_surface(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            // Pixels that the vector lacks are written as transparent black.
            std::uint32_t p = i < count && i < image.pixels.size() ? image.pixels[i] : 0;
            std::uint32_t a = p >> 24;
            if (a == 255) {
                row[x] = p;
            } else {
                // Rounds to nearest: a = 128 and a channel of 200 give (25600 + 127) / 255 = 100.
                auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                row[x] = (a << 24) | (mul((p >> 16) & 255) << 16) | (mul((p >> 8) & 255) << 8) | mul(p & 255);
            }
        }
    }
    // Needed after writing the pixel memory directly, so cairo does not rely on anything it held
    // about the old contents.
    cairo_surface_mark_dirty(s);
    return s;
}

}  // namespace

// Only the cache's own references are dropped; a surface a caller still holds stays alive.
ImageCache::~ImageCache() {
    for (auto& e : originals_) cairo_surface_destroy(e.surface);
    for (auto& e : scaled_) cairo_surface_destroy(e.surface);
}

cairo_surface_t* ImageCache::lookup(std::vector<Entry>& list, const Image& image, int w, int h) {
    for (auto& e : list) {
        // Linear search; a hit refreshes last_use, which keeps the entry from eviction.
        if (e.id == image.id && e.src_w == image.width && e.src_h == image.height && e.w == w && e.h == h) {
            e.last_use = ++tick_;
            return cairo_surface_reference(e.surface);
        }
    }
    return nullptr;
}

void ImageCache::insert(std::vector<Entry>& list, const Image& image, int w, int h, cairo_surface_t* s) {
    // The count includes the new entry; the oldest go until it fits or the list is empty, and the
    // new one is added even if it alone exceeds the budget.
    std::size_t total = bytes_of(w, h);
    for (auto& e : list) total += bytes_of(e.w, e.h);
    while (total > kBudgetBytes && !list.empty()) {
        auto oldest = std::min_element(list.begin(), list.end(),
                                       [](const Entry& a, const Entry& b) { return a.last_use < b.last_use; });
        total -= bytes_of(oldest->w, oldest->h);
        cairo_surface_destroy(oldest->surface);
        list.erase(oldest);
    }
    list.push_back({image.id, image.width, image.height, w, h, cairo_surface_reference(s), ++tick_});
}

cairo_surface_t* ImageCache::original(const Image& image) {
    if (auto* s = lookup(originals_, image, image.width, image.height)) return s;
    cairo_surface_t* s = make_surface(image);
    insert(originals_, image, image.width, image.height, s);
    return s;
}

cairo_surface_t* ImageCache::scaled(const Image& image, int w, int h) {
    // Sizes that are not positive or exceed the limit return null and store nothing.
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxScaledPixels) return nullptr;
    if (auto* s = lookup(scaled_, image, w, h)) return s;
    // The original holds its own reference here, released on both paths below.
    cairo_surface_t* src = original(image);
    cairo_surface_t* dst = create_image_surface(CAIRO_FORMAT_ARGB32, w, h);
    // Drawn over the fresh surface's transparent pixels: the copy holds the
    // picture's own pixels, as a straight draw over transparency would.
    if (!stretch_smooth(dst, {0, 0, w, h}, src, {0, 0, w, h})) {
        cairo_surface_destroy(dst);
        cairo_surface_destroy(src);
        return nullptr;
    }
    cairo_surface_destroy(src);
    insert(scaled_, image, w, h, dst);
    return dst;
}

}  // namespace tavrin::platform::cairo
