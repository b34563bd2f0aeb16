#pragma once
// Where a filter group's pixels can land on the output, found before it is
// drawn, so that its picture, its filters' work and laying it back cover
// that box rather than the whole output.
#include <vector>

#include "render/draw_list.h"

namespace tavrin::swf {

// Sets `group_box` on every node that opens a filter group: the pixels its
// nodes can cover, grown by how far its filters (and the filter groups
// inside it) reach. A group holding anything whose extent is not known
// (device text outside a field, the backdrop) keeps no box.
void measure_filter_groups(std::vector<DrawNode>& nodes);

}  // namespace tavrin::swf
