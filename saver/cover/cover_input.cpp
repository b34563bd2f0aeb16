// In the full-screen mode the screen saver goes away at the first click,
// key, button or real movement of the mouse, and gives the pointer back.
#include <cmath>

#include "frm_cover.h"
#include "startup/run_mode.h"
#include "tavrin/core/checked_int.h"
#include "tavrin/platform/windows_calls.h"

namespace tavrin::saver {

void FrmCover::UnloadIfFullScreen() {
    if (RunMode == RunModeFullScreen) Unload();
}

void FrmCover::Form_Click() { UnloadIfFullScreen(); }
void FrmCover::Form_DblClick() { UnloadIfFullScreen(); }
void FrmCover::Form_KeyDown(int&, int) { UnloadIfFullScreen(); }
void FrmCover::Form_KeyPress(int&) { UnloadIfFullScreen(); }
void FrmCover::Form_MouseDown(int, int, float, float) { UnloadIfFullScreen(); }
void FrmCover::Image1_MouseDown(int, int, float, float) { UnloadIfFullScreen(); }
void FrmCover::Command1_Click() { UnloadIfFullScreen(); }

// A key or a movement between the program's start and the moment the cover
// was shown went to another window and will never arrive here; the user who
// touched the machine as the screen saver started expects it gone.
void FrmCover::Form_MissedInput() { UnloadIfFullScreen(); }

void FrmCover::Form_MouseMove(int, int, float x, float y) { MovementRule(FormMove, x, y); }
void FrmCover::Image1_MouseMove(int, int, float x, float y) { MovementRule(Image1Move, x, y); }
void FrmCover::Label2_MouseMove(int, int, float x, float y) { MovementRule(Label2Move, x, y); }

namespace {

// Rounds halves to even and stores the value when it fits; a value that
// does not fit leaves the stored one as it was.
void StoreRounded(std::int32_t& stored, float v) {
    if (auto r = core::to_int32(std::nearbyint(static_cast<double>(v)))) stored = *r;
}

}  // namespace

// A movement of 5 twips or more from the stored position ends the screen
// saver; an event that only reports the position again (as the window
// system does when the window opens under a resting pointer) is stored.
// (0, 0) means nothing is stored yet.
void FrmCover::MovementRule(StoredPosition& stored, float x, float y) {
    if (RunMode != RunModeFullScreen) return;
    float dx = std::fabs(static_cast<float>(stored.LastX) - x);
    float dy = std::fabs(static_cast<float>(stored.LastY) - y);
    if ((dx >= 5 || dy >= 5) && (stored.LastX != 0 || stored.LastY != 0)) {
        try {
            Unload();
        } catch (...) {
            // A failure while unloading is ignored here, as every failure
            // of this handler is.
        }
        return;
    }
    StoreRounded(stored.LastX, x);
    StoreRounded(stored.LastY, y);
}

void FrmCover::Form_Unload(int&) {
    if (RunMode == RunModeFullScreen) windows_calls::ShowCursor(windows_calls::kTrue);
}

}  // namespace tavrin::saver
