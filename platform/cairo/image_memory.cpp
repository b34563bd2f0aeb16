#include "cairo/image_memory.h"

#include <cstddef>

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include "tavrin/core/memory.h"

namespace tavrin::platform::cairo {

#ifdef _WIN32

cairo_surface_t* create_image_surface(cairo_format_t format, int width, int height) {
    return cairo_image_surface_create(format, width, height);
}

#else

namespace {

// Below this, malloc's memory is as good: a few faults at most.
constexpr std::size_t kMappedFrom = 1u << 20;

struct Mapping {
    void* data;
    std::size_t bytes;
};

const cairo_user_data_key_t kMappingKey{};

void unmap(void* p) {
    auto* m = static_cast<Mapping*>(p);
    munmap(m->data, m->bytes);
    delete m;
}

}  // namespace

// On Windows cairo allocates directly. Elsewhere, surfaces of at least 1 MiB take their pixels
// from an anonymous mapping that core::populate_memory fills in before cairo sees it, with huge
// pages requested where the system defines them. The mapping is attached to the surface as cairo
// user data, so destroying the surface's last reference unmaps it. Any failure falls back to
// cairo_image_surface_create.
cairo_surface_t* create_image_surface(cairo_format_t format, int width, int height) {
    const int stride = cairo_format_stride_for_width(format, width);
    // Bad sizes go to cairo, which reports them on the surface it returns.
    if (width <= 0 || height <= 0 || stride <= 0) return cairo_image_surface_create(format, width, height);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    // A 1920 x 1080 ARGB32 surface has stride 7680, about 8.3 MB, and is mapped; 256 x 256 takes
    // 262144 bytes and is not.
    if (bytes < kMappedFrom) return cairo_image_surface_create(format, width, height);
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return cairo_image_surface_create(format, width, height);
#ifdef MADV_HUGEPAGE
    madvise(data, bytes, MADV_HUGEPAGE);
#endif
    core::populate_memory(data, bytes);
    // Fresh anonymous pages are zero, as cairo's own new surfaces are.
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format, width, height, stride);
    auto* mapping = new Mapping{data, bytes};
    // If the mapping cannot be tied to the surface, the surface is destroyed first, since it does
    // not own the memory, and the memory is freed directly.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kMappingKey, mapping, unmap) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        unmap(mapping);
        return cairo_image_surface_create(format, width, height);
    }
    return s;
}

#endif

}  // namespace tavrin::platform::cairo
