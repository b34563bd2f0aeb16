/*
 * Rectangle geometry, process-wide image ids, the current platform pointer with default answers
 * for what a platform need not support, and the conversion of program paths to forward slashes.
 * current() checks that set_current has been given a platform before any use; local_path works
 * without one.
 */
#include <algorithm>
#include <atomic>

#include "tavrin/core/check.h"
#include "tavrin/platform/platform.h"

namespace tavrin::platform {

namespace {
Platform* g_current = nullptr;
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
    // Rectangles that only touch give empty: {0,0,10,10} and {10,0,5,5} have x1 = x0 = 10.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    // An empty side is ignored, so uniting with empty returns the other rectangle unchanged.
    if (a.empty()) return b;
    if (b.empty()) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
    return {x0, y0, x1 - x0, y1 - y0};
}

std::uint64_t Image::next_id() {
    // Atomic, so threads creating images at once get distinct ids, counting from 1.
    static std::atomic<std::uint64_t> counter{1};
    return counter++;
}

Platform& current() {
    TAVRIN_CHECK(g_current, "no platform set");
    return *g_current;
}

void set_current(Platform* p) { g_current = p; }

Expected<void> Platform::attach_host(WindowHandle) {
    return Error{"this platform cannot draw into another program's window"};
}
void Platform::embed_in_host(WindowHandle) {}

std::string local_path(std::string_view path) {
    // The program folder is the platform's own name, a backslash in it a
    // character like any other: only what the program joined after it
    // carries Windows separators.
    std::size_t own = 0;
    if (g_current) {
        const std::string folder = g_current->program_folder();
        if (!folder.empty() && path.starts_with(folder)) own = folder.size();
    }
    std::string out(path);
    // With the folder "C:\prog", "C:\prog\fonts\a.ttf" becomes "C:\prog/fonts/a.ttf".
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(own), out.end(), '\\', '/');
    return out;
}

}  // namespace tavrin::platform
