#pragma once
// The cover window: the screen saver's one visible window, full screen or
// inside the preview host.
#include <cstdint>
#include <memory>
#include <string>

#include "active_movie.h"
#include "recitation/cue_finder.h"
#include "shockwave_flash.h"
#include "tavrin/forms/command_button.h"
#include "tavrin/forms/control_array.h"
#include "tavrin/forms/form.h"
#include "tavrin/forms/image.h"
#include "tavrin/forms/label.h"
#include "tavrin/forms/list_box.h"
#include "tavrin/forms/picture_box.h"
#include "tavrin/forms/timer.h"

namespace tavrin::saver {

// The chapter title, first line of every verse caption.
inline constexpr const char* kChapterTitle = "سورة تافرين";

// A verse row's caption: the chapter title above it, and after the two
// opening rows a tatweel that lengthens the end of the verse number.
std::string VerseCaption(const std::string& row, bool lengthened);

// How the cover window looks for its cue times; tests put in their own
// analyser and cache folder.
struct CueSearchSetup {
    std::function<std::unique_ptr<RecordingAnalyser>()> analyser;
    std::function<std::string()> cache_folder;
};
void set_cue_search_setup(CueSearchSetup setup);

class FrmCover final : public forms::Form {
public:
    explicit FrmCover(forms::Application& app);

    forms::Timer Timer1;
    forms::PictureBox Picture1;
    forms::CommandButton Command1;
    ActiveMovie ActiveMovie1;
    forms::ListBox List1;
    forms::ListBox List3;
    forms::Timer Timer2;
    forms::Label Label2, Label6, Label5, Label4, Label3;
    forms::ControlArray<forms::ImageBox> Ima1;
    ShockwaveFlash SF1;
    forms::Label Label1, Label7;
    forms::ImageBox Image1;

    // Form-level state.
    std::int32_t PlaybackStarted = 0;
    // Colour counters of the credit ticker; they start empty, which counts
    // as 0.
    std::int32_t TickerRed = 0, TickerGreen = 0, TickerBlue = 0;
    // The pointer position each mouse-move handler saw last; (0, 0) means
    // none yet. 32 bits, so that a pointer right of 2184 pixels can be
    // stored.
    struct StoredPosition {
        std::int32_t LastX = 0, LastY = 0;
    };
    StoredPosition FormMove, Image1Move, Label2Move;

    // Handlers.
    void Form_Load();
    void Form_Resize();
    void Form_Unload(int& cancel);
    void Form_Click();
    void Form_DblClick();
    void Form_KeyDown(int& key_code, int shift);
    void Form_KeyPress(int& key_ascii);
    void Form_MouseDown(int button, int shift, float x, float y);
    void Form_MouseMove(int button, int shift, float x, float y);
    void Image1_MouseDown(int button, int shift, float x, float y);
    void Image1_MouseMove(int button, int shift, float x, float y);
    void Label2_MouseMove(int button, int shift, float x, float y);
    void Command1_Click();
    void Form_MissedInput();
    void Timer1_Timer();
    void Timer2_Timer();

    // The five verse labels get every caption together, main layer first.
    void SetVerseCaption(const std::string& caption);
    // Every caption the recitation will show, readied ahead in the verse
    // labels' font (they share one), so that a verse appears without
    // shaping or rendering any glyph and memory stays level all through.
    void PrepareVerseCaptions();
    // The search for the recording's own cue times, which runs beside the
    // window from its load until the window is destroyed.
    void StartCueSearch();
    // Puts a newly found set of cue times into the cue list; false when
    // there is none.
    bool TakeNewCues();
    // Both lists on the rows that belong to whole-second position P, as if
    // every cue up to P had been reached in turn, and that row shown.
    void SeatRows(std::int32_t P);
    // True when whole-second position P has reached the current cue and
    // the two after it.
    bool FarBehind(std::int32_t P);
    CueFinder& cue_finder_for_tests() { return *cue_finder_; }

private:
    void define();
    void define_labels();
    void define_frame();
    void define_script();
    void connect();
    void UnloadIfFullScreen();
    void MovementRule(StoredPosition& stored, float x, float y);

    std::unique_ptr<CueFinder> cue_finder_;
};

}  // namespace tavrin::saver
