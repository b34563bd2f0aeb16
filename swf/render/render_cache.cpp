#include "render/render_cache.h"

#include <algorithm>
#include <cstring>

#include "tavrin/core/memory.h"

namespace tavrin::swf {
namespace {

std::size_t first_difference(const std::vector<DrawNode>& a, const std::vector<DrawNode>& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!same_node(a[i], b[i])) return i;
    return n;
}

// Inside a mask or filter group the output holds only what was drawn
// before the group: a picture is taken at the group's start instead.
std::size_t outside_groups(const std::vector<DrawNode>& nodes, std::size_t i) {
    while (i > 0 && i < nodes.size() && nodes[i].nested) --i;
    return i;
}

}  // namespace

void RenderCache::render(const Stage& stage, GeometryCache& geometry, const RenderTarget& t, const Limits& limits) {
    if (!t.drawable()) return;
    auto base = stage_transform(stage, t.width, t.height);
    std::vector<DrawNode> nodes = base ? flatten(stage, *base) : std::vector<DrawNode>{};
    const std::size_t n = nodes.size();
    update_drawings(nodes, geometry);

    // The kept picture is still right when nothing below its boundary
    // changed since the last render (which had the same nodes there as the
    // picture, or it would have replaced it) and the size is the same.
    std::size_t changed = rendered_ ? first_difference(nodes, last_) : n;
    bool known = picture_ != Picture::none && t.width == width_ && t.height == height_ && changed >= boundary_;
    std::size_t from = known && picture_ == Picture::kept ? boundary_ : 0;
    // The next picture is taken where this change starts. A first render,
    // or one where nothing changed, tells nothing about where changes
    // happen: the boundary stays (at the top at first).
    std::size_t next = outside_groups(nodes, changed < n ? changed : std::min(boundary_, n));
    bool fits = static_cast<std::size_t>(t.width) * t.height * sizeof(std::uint32_t) <= limits.max_render_cache_bytes;
    // A first render keeps no picture: the picture of everything it would
    // keep is only of use if the next render changes nothing, and a clock
    // changes every second. Copying it would cost a screen-sized buffer of
    // fresh memory on the way to the first frame.
    bool save_at_next = rendered_ && fits && next > 0 && !(known && next == boundary_);
    if (!fits) pixels_ = {};
    if (!fits || next == 0) {
        picture_ = Picture::none;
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

void RenderCache::update_drawings(const std::vector<DrawNode>& nodes, GeometryCache& geometry) {
    std::vector<const Shape*> shown;
    for (const auto& node : nodes) {
        if (!node.drawing) continue;
        shown.push_back(node.drawing.get());
        if (!geometry.count(node.drawing.get())) geometry.emplace(node.drawing.get(), build_geometry(node.drawing));
    }
    std::sort(shown.begin(), shown.end());
    for (const Shape* s : drawings_)
        if (!std::binary_search(shown.begin(), shown.end(), s)) geometry.erase(s);
    drawings_ = std::move(shown);
}

void RenderCache::save(const RenderTarget& t, std::size_t boundary, std::size_t segments_left) {
    const auto w = static_cast<std::size_t>(t.width);
    core::resize_populated(pixels_, w * static_cast<std::size_t>(t.height));
    std::uint32_t any = 0;
    for (int y = 0; y < t.height; ++y) {
        const std::uint32_t* row = t.pixels + static_cast<std::size_t>(y) * t.stride_px;
        std::memcpy(pixels_.data() + y * w, row, w * sizeof(std::uint32_t));
        for (std::size_t x = 0; x < w; ++x) any |= row[x];
    }
    picture_ = any ? Picture::kept : Picture::blank;
    width_ = t.width;
    height_ = t.height;
    boundary_ = boundary;
    segments_left_ = segments_left;
}

void RenderCache::restore(const RenderTarget& t) const {
    const auto w = static_cast<std::size_t>(t.width);
    for (int y = 0; y < t.height; ++y)
        std::memcpy(t.pixels + static_cast<std::size_t>(y) * t.stride_px, pixels_.data() + y * w,
                    w * sizeof(std::uint32_t));
}

}  // namespace tavrin::swf
