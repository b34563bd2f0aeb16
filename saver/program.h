#pragma once
// The program's two forms, created and loaded the first time the program
// touches them.
namespace tavrin::saver {

class FrmCover;
class FrmConfig;

FrmCover& frmCover();
FrmConfig& frmConfig();
// Destroys both forms without raising their events (at the end of the
// process, or between tests).
void release_forms();

}  // namespace tavrin::saver
