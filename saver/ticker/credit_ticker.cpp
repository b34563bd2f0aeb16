// The credit ticker: the credit line slides left along the bottom band and
// cycles its colour, ten times a second.
#include "cover/frm_cover.h"
#include "tavrin/forms/application.h"

namespace tavrin::saver {

void FrmCover::Timer1_Timer() {
    Label1.Left = Label1.Left - 30;
    if (Label1.Left < 0) Label1.Left = app().Screen.Width() - Label1.Width;

    // The colour from the counters as they stood before this tick.
    Label1.ForeColor = static_cast<platform::Rgb>(TickerRed + 256 * TickerGreen + 65536 * TickerBlue);
    TickerRed += 1;
    TickerGreen += 2;
    TickerBlue += 3;
    if (TickerGreen > 255) TickerGreen = 0;
    if (TickerRed > 255) TickerRed = 0;
    if (TickerBlue > 255) TickerBlue = 0;

    if (Timer1.Interval == 4000) Timer1.Interval = 100;
}

}  // namespace tavrin::saver
