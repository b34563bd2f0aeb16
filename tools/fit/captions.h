#pragma once
// Every caption the verse labels can show in the full-screen run: the
// chapter title alone, the title over each of the script's rows (with the
// tatweel that the synchronizer adds from the third verse row on), and the
// text shown when there is no audio.
#include <string>
#include <vector>

namespace tavrin::fit {

struct Caption {
    std::string name;  // "title", "row 12", "no audio"
    int row = -1;      // script row, -1 for the two fixed texts
    std::string utf8;
    int text_chars = 0;  // characters of the row (or fixed text) alone
};

std::vector<Caption> all_captions();

}  // namespace tavrin::fit
