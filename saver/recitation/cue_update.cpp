// New cue times while the recitation plays: the search for the recording's
// own cues starts with the cover window, and each set it finds replaces the
// cue list's values at the synchronizer's next tick, which then puts the
// lists straight onto the rows that belong to the position.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cover/frm_cover.h"
#include "recitation/cue.h"
#include "recitation/cue_finder.h"
#include "startup/run_mode.h"
#include "tavrin/core/files.h"
#include "tavrin/forms/application.h"
#include "tavrin/forms/trace.h"
#include "tavrin/platform/platform.h"

namespace tavrin::saver {

namespace {

CueSearchSetup g_setup;

// A cue as the list keeps it: seconds with "." as the decimal point,
// whatever the locale.
std::string CueText(double seconds) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

}  // namespace

void set_cue_search_setup(CueSearchSetup setup) { g_setup = std::move(setup); }

void FrmCover::StartCueSearch() {
    CueSearch search;
    search.recording = platform::local_path(app().Path() + "\\s14.mp3");
    search.lrc = platform::local_path(app().Path() + "\\s14.lrc");
    if (g_setup.cache_folder) {
        search.cache_folder = g_setup.cache_folder();
    } else {
        search.cache_folder = core::user_cache_folder("tavrin-screensaver", "Tavrin Screen Saver").value_or("");
    }
    auto analyser = g_setup.analyser ? g_setup.analyser() : MakeRecordingAnalyser();
    cue_finder_ = std::make_unique<CueFinder>(std::move(search), std::move(analyser));
}

bool FrmCover::TakeNewCues() {
    if (!cue_finder_) return false;
    std::optional<CueSet> set = cue_finder_->take();
    if (!set) return false;
    for (const std::string& note : set->notes) {
        std::fprintf(stderr, "Tavrin Screen Saver: %s\n", note.c_str());
        forms::trace("cues note", note);
    }
    char confidence[16];
    std::snprintf(confidence, sizeof confidence, " %.2f", set->confidence);
    forms::trace("cues source", std::string(OriginName(set->origin)) + confidence);
    // The stored cues are the ones the list was made with.
    if (set->origin == CueOrigin::Stored) return false;
    int index = List3.ListIndex;
    List3.Clear();
    for (double t : set->seconds) List3.AddItem(CueText(t));
    List3.ListIndex = std::min(index, List3.ListCount() - 1);
    return true;
}

bool FrmCover::FarBehind(std::int32_t P) {
    // The current cue and the two after it all reached: walking a row a
    // tick would show verses long passed (a copy joining another one's
    // recitation late, say).
    constexpr int kRows = 3;
    int last = List3.ListIndex + kRows - 1;
    return List3.ListIndex >= 0 && last < List3.ListCount() && CueSeconds(List3.List(last)) <= P;
}

void FrmCover::SeatRows(std::int32_t P) {
    int reached = 0;
    while (reached < List3.ListCount() && CueSeconds(List3.List(reached)) <= P) ++reached;
    const int last_cue = List3.ListCount() - 1;
    int cue_row = std::min(reached, last_cue);
    // Full screen, the cue list runs a row ahead of the verse list until
    // the last cue; in the preview the two go together.
    int verse_row = RunMode == RunModePreview || reached > last_cue ? cue_row : reached - 1;
    verse_row = std::min(verse_row, List1.ListCount() - 1);
    if (reached > last_cue) Timer1.Interval = 0;
    List3.ListIndex = cue_row;
    List1.ListIndex = verse_row;
    SetVerseCaption(verse_row < 0 ? std::string(kChapterTitle) : VerseCaption(List1.Text(), List3.ListIndex >= 3));
}

}  // namespace tavrin::saver
