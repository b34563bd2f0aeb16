#pragma once
// How far above the baseline and below it the ink of shaped text reaches,
// in the font's own units, so that a line box can be checked against the
// texts it really has to hold.
#include <string>
#include <vector>

#include "tavrin/core/expected.h"

namespace tavrin::fit {

struct InkReach {
    int units_per_em = 0;
    int ascent = 0, descent = 0;        // the font's line box (hhea), descent positive
    int highest = 0, lowest = 0;        // ink extremes over all lines, lowest positive below
    std::string highest_in, lowest_in;  // names of the texts that reach them
};

struct NamedLine {
    std::string name;
    std::string utf8;  // one line, no breaks
};

Expected<InkReach> ink_reach(const std::string& font_path, const std::vector<NamedLine>& lines);

}  // namespace tavrin::fit
