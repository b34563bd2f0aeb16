#pragma once
// The flash.filters classes (BlurFilter, DropShadowFilter, GlowFilter,
// BevelFilter, ColorMatrixFilter) and their conversion to and from the
// filters the renderer draws.
#include <vector>

#include "avm1/value.h"
#include "parser/types.h"

namespace tavrin::swf::avm1 {

class Vm;

// A clip draws at most this many filters; the rest of a longer list is dropped.
constexpr std::size_t kMaxScriptFilters = 16;

void install_filter_classes(Vm& vm);
// An array of filter objects (new ones: changing them changes no clip).
Value filters_value(Vm& vm, const std::vector<Filter>& filters);
// The filters of an array of filter objects; what is not one is skipped,
// and values out of range are held at their limits.
std::vector<Filter> filters_from(Vm& vm, const Value& list);

}  // namespace tavrin::swf::avm1
