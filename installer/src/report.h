#pragma once
// Telling the user that the hand-over failed.
#include "batch_file.h"

namespace tavrin::installer {

// Shows one message box that says what failed, and writes the same line to
// the standard error handle when the program has one (a console, a pipe or
// a file). Setting the environment variable TAVRIN_INSTALLER_NO_MESSAGE_BOX
// to any non-empty value leaves the message box out: for automated tests,
// which have nobody to click it away.
void ReportFailure(const Failure& failure);

}  // namespace tavrin::installer
