// The cover window's layout for its size: the clock, the outlined verse
// block, the frame, the background, the credit line and its band.
#include <algorithm>

#include "frm_cover.h"
#include "startup/run_mode.h"

namespace tavrin::saver {

void FrmCover::Form_Resize() {
    if (RunMode == RunModeFullScreen) {
        // Clock: a square of half the window's height, its margin an eighth
        // of what the design height leaves.
        SF1.Height = 4995;
        SF1.Left = (Height() - SF1.Height) / 8;
        SF1.Top = (Height() - SF1.Height) / 8;
        SF1.Height = Height() / 2;
        SF1.Width = Height() / 2;

        // Verse block: right of the clock up to the right edge. On a window
        // much taller than wide the width would come out negative, which a
        // label cannot take: it stays at 0 there.
        Label2.Left = SF1.Width + SF1.Left;
        Label2.Top = SF1.Top - 300;
        Label2.Width = std::max(0.0f, Width() - Label2.Left - 300);
        Label2.Height = Height() - Label2.Top - 900;

        // The four yellow layers, one pixel off in each direction: top,
        // then left, then the main layer's size.
        auto outline = [this](forms::Label& layer, float top, float left) {
            layer.Top = top;
            layer.Left = left;
            layer.Width = Label2.Width;
            layer.Height = Label2.Height;
        };
        outline(Label3, Label2.Top, Label2.Left + 15);
        outline(Label4, Label2.Top, Label2.Left - 15);
        outline(Label5, Label2.Top + 15, Label2.Left);
        outline(Label6, Label2.Top - 15, Label2.Left);

        AutoRedraw = true;
        // The display starts over only while the recitation has not begun:
        // once it plays, the verse on show follows the audio, and taking the
        // cue list back to its first row would make the verses run ahead.
        if (PlaybackStarted == 0) {
            List3.ListIndex = 0;
            SetVerseCaption(kChapterTitle);
        }

        // Frame: edges along the four sides, corners in the corners.
        const float H = Height(), W = Width();
        Ima1(0).Top = 0;
        Ima1(0).Left = 0;
        Ima1(0).Height = H;
        Ima1(1).Top = 0;
        Ima1(1).Left = 0;
        Ima1(1).Width = W;
        Ima1(2).Top = 0;
        Ima1(2).Left = W - 75;
        Ima1(2).Height = H;
        Ima1(3).Top = H - 75;
        Ima1(3).Left = 0;
        Ima1(3).Width = W;
        Ima1(4).Top = 0;
        Ima1(4).Left = 0;
        Ima1(5).Top = 0;
        Ima1(5).Left = W - 75;
        Ima1(6).Top = H - 75;
        Ima1(6).Left = 0;
        Ima1(7).Top = H - 75;
        Ima1(7).Left = W - 75;

        // Background over the whole window; the credit line and its band
        // just above the bottom edge.
        Image1.Left = 0;
        Image1.Height = Height();
        Image1.Top = 0;
        Image1.Width = Width();
        Label1.Left = Width() - Label1.Height;
        Label1.Top = Height() - Label1.Height - 75;
        Label7.Top = Height() - Label1.Height - 75;
        Label7.Left = 0;
        Label7.Width = Width();
    }
    Image1.Visible = true;
    SF1.Visible = true;
}

}  // namespace tavrin::saver
