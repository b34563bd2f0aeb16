#include "recitation/script_units.h"

#include <algorithm>
#include <string_view>

#include "recitation/cue.h"
#include "recitation/script_rows.h"
#include "tavrin/core/utf8.h"
#include "tavrin/forms/codepage.h"

namespace tavrin::saver {

namespace {

// The isti'adha, which many reciters say before the opening formula.
constexpr std::string_view kIstiadha = "أَعُوذُ بِاللَّهِ مِنَ الشَّيْطَانِ الرَّجِيمِ";

constexpr int kFirstVerseRow = 2;
constexpr int kClosingRow = kRecitationRowCount - 1;

// Arabic letters only: vowel marks, spaces, digits and brackets take no
// time of their own.
int Letters(std::string_view utf8) {
    int n = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto c = core::next_code_point(utf8, pos);
        if (!c) {
            ++pos;
            continue;
        }
        if (*c >= 0x0621 && *c <= 0x064A) ++n;
    }
    return n;
}

int RowLetters(int row) { return Letters(forms::cp1256_to_utf8(kRecitationScript[row].text_cp1256)); }

}  // namespace

std::vector<analysis::Unit> ScriptUnits() {
    std::vector<analysis::Unit> units;
    units.push_back({Letters(kIstiadha), true});
    units.push_back({RowLetters(0), true});
    for (int row = kFirstVerseRow; row < kClosingRow; ++row) units.push_back({RowLetters(row), false});
    units.push_back({RowLetters(kClosingRow), true});
    return units;
}

std::vector<double> CuesFromAlignment(const analysis::Alignment& a) {
    // Units: 0 isti'adha, 1 opening formula, 2.. verses, last the closing one.
    const auto& u = a.units;
    const double verse1 = u[2].start_seconds;
    std::vector<double> cues(kRecitationRowCount);
    if (u[0].present || u[1].present) {
        cues[0] = u[0].present ? u[0].start_seconds : u[1].start_seconds;
        cues[1] = u[1].present ? u[1].start_seconds : std::max(cues[0], verse1 - 0.3);
    } else {
        // The opening rows show the formula: with none recited, they pass
        // just before the first verse, a tick apart.
        cues[0] = std::max(0.0, verse1 - 0.6);
        cues[1] = std::max(0.0, verse1 - 0.3);
    }
    for (int row = kFirstVerseRow; row < kClosingRow; ++row) cues[row] = u[row].start_seconds;
    const auto& closing = u.back();
    cues[kClosingRow] = closing.present ? closing.start_seconds : a.speech_end_seconds;
    for (std::size_t i = 1; i < cues.size(); ++i) cues[i] = std::max(cues[i], cues[i - 1]);
    return cues;
}

std::vector<double> StoredCues() {
    std::vector<double> cues;
    for (const ScriptRow& row : kRecitationScript) cues.push_back(CueSeconds(row.cue));
    return cues;
}

}  // namespace tavrin::saver
