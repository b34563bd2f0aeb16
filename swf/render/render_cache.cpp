#include "render/render_cache.h"

#include <algorithm>
#include <cstring>

namespace tavrin::swf {
namespace {

std::size_t first_difference(const std::vector<DrawNode>& a, const std::vector<DrawNode>& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!same_node(a[i], b[i])) return i;
    return n;
}

}  // namespace

void RenderCache::render(const Stage& stage, const GeometryCache& geometry, const RenderTarget& t,
                         const Limits& limits) {
    if (!t.drawable()) return;
    auto base = stage_transform(stage, t.width, t.height);
    std::vector<DrawNode> nodes = base ? flatten(stage, *base) : std::vector<DrawNode>{};
    const std::size_t n = nodes.size();

    // A first render, or one where nothing changed, tells nothing about
    // where changes happen: the boundary stays (at the top at first).
    std::size_t changed = rendered_ ? first_difference(nodes, last_) : n;
    bool reusable = have_picture_ && t.width == width_ && t.height == height_ && changed >= boundary_;
    std::size_t from = reusable ? boundary_ : 0;
    std::size_t next = changed < n ? changed : std::min(boundary_, n);
    bool fits = static_cast<std::size_t>(t.width) * t.height * sizeof(std::uint32_t) <=
                limits.max_render_cache_bytes;
    bool save_at_next = fits && next > 0 && !(reusable && next == boundary_);
    if (!fits || next == 0) {
        have_picture_ = false;
        if (!fits) pixels_ = {};
        boundary_ = next;
    }

    if (from > 0) restore(t);
    Canvas canvas(t, geometry, limits, from == 0, from > 0 ? segments_left_ : limits.max_render_segments);
    for (std::size_t i = from; i <= n; ++i) {
        if (i == next && save_at_next) {
            canvas.flush();
            save(t, next, canvas.segments_left());
        }
        if (i < n) canvas.draw(nodes[i]);
    }
    last_ = std::move(nodes);
    rendered_ = true;
}

void RenderCache::save(const RenderTarget& t, std::size_t boundary, std::size_t segments_left) {
    const auto w = static_cast<std::size_t>(t.width);
    pixels_.resize(w * static_cast<std::size_t>(t.height));
    for (int y = 0; y < t.height; ++y)
        std::memcpy(pixels_.data() + y * w, t.pixels + static_cast<std::size_t>(y) * t.stride_px,
                    w * sizeof(std::uint32_t));
    width_ = t.width;
    height_ = t.height;
    boundary_ = boundary;
    segments_left_ = segments_left;
    have_picture_ = true;
}

void RenderCache::restore(const RenderTarget& t) const {
    const auto w = static_cast<std::size_t>(t.width);
    for (int y = 0; y < t.height; ++y)
        std::memcpy(t.pixels + static_cast<std::size_t>(y) * t.stride_px, pixels_.data() + y * w,
                    w * sizeof(std::uint32_t));
}

}  // namespace tavrin::swf
