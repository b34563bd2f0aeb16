#include "recitation/script_units.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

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

// The code points of a text (bytes that are no UTF-8 left out).
std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto c = core::next_code_point(utf8, pos);
        if (!c) {
            ++pos;
            continue;
        }
        out.push_back(*c);
    }
    return out;
}

// Arabic letters (U+0621..U+064A) give a unit's length in writing: vowel
// marks, spaces, digits and brackets take no time of their own.
int Letters(std::string_view utf8) {
    int n = 0;
    for (const char32_t c : CodePoints(utf8)) n += c >= 0x0621 && c <= 0x064A ? 1 : 0;
    return n;
}

// The short-vowel marks (U+064B..U+0650, the tanween forms among them) in
// order, 'a' for fatha and fathatan, 'u' for damma and dammatan, 'i' for
// kasra and kasratan: the syllables, which the analysis counts in the sound
// whatever the reciter's tempo, and the vowels it hears in them.
std::string VowelMarks(std::string_view utf8) {
    std::string marks;
    for (const char32_t c : CodePoints(utf8)) {
        if (c >= 0x064B && c <= 0x0650) marks.push_back("auiaui"[c - 0x064B]);
    }
    return marks;
}

std::string RowText(int row) { return forms::cp1256_to_utf8(kRecitationScript[row].text_cp1256); }

}  // namespace

std::vector<int> ScriptRowsOf(VerseRange verses) {
    std::vector<int> rows = {0, 1};
    for (int v = verses.first; v <= verses.last; ++v) rows.push_back(v + kFirstVerseRow - 1);
    rows.push_back(kClosingRow);
    return rows;
}

std::vector<analysis::Unit> ScriptUnits(VerseRange verses) {
    std::vector<analysis::Unit> units;
    for (int row : ScriptRowsOf(verses)) {
        const bool verse = row >= kFirstVerseRow && row < kClosingRow;
        // The first unit stands for the isti'adha, which has no row of its own.
        const std::string text = units.empty() ? std::string(kIstiadha) : RowText(row);
        std::string marks = VowelMarks(text);
        const int vowels = static_cast<int>(marks.size());
        units.push_back({Letters(text), !verse, vowels, std::move(marks)});
    }
    return units;
}

std::vector<double> CuesFromAlignment(const analysis::Alignment& a) {
    // Units: 0 isti'adha, 1 opening formula, 2.. verses, last the closing
    // one; the cues in the same places stand for the rows of ScriptRowsOf.
    const auto& u = a.units;
    const double verse1 = u[2].start_seconds;
    const std::size_t closing = u.size() - 1;
    std::vector<double> cues(u.size());
    if (u[0].present || u[1].present) {
        cues[0] = u[0].present ? u[0].start_seconds : u[1].start_seconds;
        cues[1] = u[1].present ? u[1].start_seconds : std::max(cues[0], verse1 - 0.3);
    } else {
        // The opening rows show the formula: with none recited, they pass
        // just before the first verse, a tick apart.
        cues[0] = std::max(0.0, verse1 - 0.6);
        cues[1] = std::max(0.0, verse1 - 0.3);
    }
    for (std::size_t i = 2; i < closing; ++i) cues[i] = u[i].start_seconds;
    cues[closing] = u[closing].present ? u[closing].start_seconds : a.speech_end_seconds;
    for (std::size_t i = 1; i < cues.size(); ++i) cues[i] = std::max(cues[i], cues[i - 1]);
    return cues;
}

std::vector<double> StoredCues() {
    std::vector<double> cues;
    for (const ScriptRow& row : kRecitationScript) cues.push_back(CueSeconds(row.cue));
    return cues;
}

}  // namespace tavrin::saver
