// What the cover window does when it is created: the verse type sized to
// the screen, the recitation font registered, the two players pointed at
// their files, the button holder hidden, the title shown.
#include <cmath>

#include "frm_cover.h"
#include "tavrin/forms/application.h"
#include "tavrin/platform/windows_calls.h"

namespace tavrin::saver {

namespace {

// The verse size in points: the screen height in twips, rounded to a whole
// number (halves to even), divided by 300 with truncation.
std::int32_t VerseFontSize(float screen_height_twips) {
    auto whole = static_cast<std::int32_t>(std::nearbyint(screen_height_twips));
    return whole / 300;
}

}  // namespace

void FrmCover::Form_Load() {
    forms::Label* verse[] = {&Label2, &Label3, &Label4, &Label5, &Label6};

    std::int32_t S = VerseFontSize(app().Screen.Height());
    for (forms::Label* l : verse) l->FontSize = static_cast<float>(S);

    Picture1.Top = -300;
    PlaybackStarted = 0;

    SF1.Movie = app().Path() + "\\Clock.swf";
    ActiveMovie1.FileName = app().Path() + "\\s14.mp3";
    StartCueSearch();

    // The font is looked for in the current directory first. The system
    // often starts a screen saver from another directory than its own
    // folder, so the program folder comes next. Whether it is found or
    // not, loading goes on.
    if (windows_calls::AddFontResourceA("Scr11.inf") == 0)
        windows_calls::AddFontResourceA((app().Path() + "\\Scr11.inf").c_str());

    for (forms::Label* l : verse) l->FontName = "Surat_Tavrin";
    for (forms::Label* l : verse) l->BackStyle = 0;
    for (forms::Label* l : verse) l->Caption = kChapterTitle;
    PrepareVerseCaptions();
}

}  // namespace tavrin::saver
