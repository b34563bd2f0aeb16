#pragma once
// The shapes a morph shape takes at the ratios it is placed with.
//
// A morph placed on a timeline steps through the same ratios every time
// the timeline loops, so each ratio's shape is made once and kept for the
// movie's life: a kept shape never changes and its address never names
// another shape, which is what the renderer's caches rely on. What is kept
// is bounded; past the bound a morph shows the nearest ratio it has.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "parser/types.h"

namespace tavrin::swf {

// The morph's shape at `ratio` (0 the start, 65535 the end).
std::shared_ptr<const Shape> interpolate_morph(const MorphShape& morph, std::uint16_t ratio);

class MorphFrames final {
public:
    explicit MorphFrames(std::size_t max_records) : records_left_(max_records) {}

    // The morph must outlive this (the movie's dictionary holds it).
    const std::shared_ptr<const Shape>& at(const MorphShape& morph, std::uint16_t ratio);
    // The shapes made since the last call, for the renderer to prepare.
    std::vector<std::shared_ptr<const Shape>> take_new();

private:
    std::map<std::pair<const MorphShape*, std::uint16_t>, std::shared_ptr<const Shape>> kept_;
    std::vector<std::shared_ptr<const Shape>> new_;
    std::size_t records_left_;
};

}  // namespace tavrin::swf
