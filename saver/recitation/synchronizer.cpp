// The recitation synchronizer: starts the audio on its first tick, then
// follows its position through the script's cue times and shows each verse,
// under the chapter title, as the reciter reaches it.

#include <string>
#include <vector>

#include "cover/frm_cover.h"
#include "recitation/cue.h"
#include "tavrin/core/checked_int.h"
#include "tavrin/forms/runtime_error.h"

namespace tavrin::saver {

namespace {

constexpr const char* kNoAudio = "لا يوجد الصوت";
constexpr const char* kTatweel = "ـ";

// The position in whole seconds: plus a half, truncated toward zero. A
// position that is not a number, or too large, is an overflow.
std::int32_t WholeSeconds(double position) {
    auto whole = core::to_int32(position + 0.5);
    if (!whole) throw forms::RuntimeError(forms::err::Overflow, "Overflow");
    return *whole;
}

// Moves a list on by one row, or stops the ticker when it is on its last row
// (an empty list, with no row selected, counts as being there).
void MoveOn(forms::ListBox& list, forms::Timer& ticker) {
    if (list.ListIndex == list.ListCount() - 1) ticker.Interval = 0;
    else list.ListIndex = list.ListIndex + 1;
}

}  // namespace

std::string VerseCaption(const std::string& row, bool lengthened) {
    std::string caption = std::string(kChapterTitle) + "\r\n" + row;
    if (lengthened) caption += kTatweel;
    return caption;
}

void FrmCover::PrepareVerseCaptions() {
    // The cue list is a row ahead of the verse list when a row is shown.
    std::vector<std::string> captions;
    for (int row = 0; row < List1.ListCount(); ++row) captions.push_back(VerseCaption(List1.List(row), row + 1 >= 3));
    Label2.prepare_captions(std::move(captions));
}

void FrmCover::Timer2_Timer() {
    try {
        if (PlaybackStarted == 0 && Timer2.Interval == 2000) {
            ActiveMovie1.Run();
            Timer2.Interval = 300;
        }
        std::int32_t P = WholeSeconds(ActiveMovie1.CurrentPosition());
        // New cue times, or a position far past the current cue: the lists
        // go straight to the rows of this position instead of a row a tick.
        if (TakeNewCues() || FarBehind(P)) SeatRows(P);
        double C = CueSeconds(List3.Text());
        if (C <= P) {
            MoveOn(List3, Timer1);
            MoveOn(List1, Timer1);
            SetVerseCaption(VerseCaption(List1.Text(), List3.ListIndex >= 3));
        }
        PlaybackStarted = 1;
    } catch (const std::exception&) {
        Timer2.Interval = 0;
        SetVerseCaption(kNoAudio);
    }
}

}  // namespace tavrin::saver
