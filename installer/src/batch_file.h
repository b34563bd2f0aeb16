#pragma once
// The batch file that hands the screen saver to the display settings applet.
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::installer {

// Why a step failed: what was being done, the file it concerned and the
// system's error code.
struct Failure final {
    std::wstring what;
    std::wstring path;
    unsigned long error = 0;
};

// The two lines of the batch file for the Windows directory `windir`, each
// ended by CR LF: the drive (the first two characters of `windir`), then the
// install command naming the screen saver in the system folder. The
// command's "%l /" is written as it stands; the applet reads it, not us.
std::wstring BatchText(std::wstring_view windir);

// Where the batch file goes: `temp` followed by "\screen.bat".
std::wstring BatchPath(std::wstring_view temp);

// Creates (or empties) `path` and writes `text` into it in the system's
// ANSI code page.
std::optional<Failure> WriteBatchFile(const std::wstring& path, std::wstring_view text);

// Starts the batch file with a hidden window and does not wait for it: the
// command interpreter runs it by its bare name in its own folder, so that
// no character of the folder's name reaches the interpreter's parsing.
std::optional<Failure> StartHidden(const std::wstring& path);

}  // namespace tavrin::installer
