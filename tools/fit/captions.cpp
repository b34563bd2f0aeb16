#include "captions.h"

#include "recitation/script_rows.h"
#include "tavrin/forms/codepage.h"

namespace tavrin::fit {

namespace {
constexpr const char* kTitle = "سورة تافرين";
constexpr const char* kNoAudio = "لا يوجد الصوت";
constexpr const char* kTatweel = "ـ";
// In the full-screen run the cue list runs one row ahead of the verse list,
// so the tatweel (which follows the cue list's row 3 on) starts at verse
// row 2.
constexpr int kFirstRowWithTatweel = 2;

int code_points(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

std::vector<Caption> all_captions() {
    std::vector<Caption> out;
    out.push_back({"title", -1, kTitle, code_points(kTitle)});
    for (int row = 0; row < saver::kRecitationRowCount; ++row) {
        std::string text = forms::cp1256_to_utf8(saver::kRecitationScript[row].text_cp1256);
        std::string caption = std::string(kTitle) + "\r\n" + text;
        if (row >= kFirstRowWithTatweel) caption += kTatweel;
        out.push_back({"row " + std::to_string(row), row, caption, code_points(text)});
    }
    out.push_back({"no audio", -1, kNoAudio, code_points(kNoAudio)});
    return out;
}

}  // namespace tavrin::fit
