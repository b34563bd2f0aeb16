// The Win32 backend as the program's native platform.
#include "tavrin/platform/native.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <cwchar>

#include "message_map.h"
#include "win32_backend.h"

namespace tavrin::platform {

Expected<std::unique_ptr<Platform>> create_native_platform() {
    return std::unique_ptr<Platform>(new win32::Win32Platform());
}

std::string native_arguments(int, char**) {
    // The line as the system passed it, not argv: its spaces and quotes are
    // the program's to read.
    const wchar_t* line = GetCommandLineW();
    std::u16string args =
        win32::arguments_of(std::u16string_view(reinterpret_cast<const char16_t*>(line), std::wcslen(line)));
    return win32::to_utf8(args);
}

std::vector<std::string> native_argument_words(int, char**) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    // The first word is the program's own path.
    for (int i = 1; words && i < count; ++i) {
        out.push_back(win32::to_utf8(std::u16string(reinterpret_cast<const char16_t*>(words[i]))));
    }
    if (words) LocalFree(words);
    return out;
}

void report_native_error(std::string_view message) {
    // A console or a redirected stderr (tests) gets the text as well.
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE) {
        std::string line(message);
        line += "\r\n";
        DWORD written = 0;
        WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    // Windows programs show it in a message box titled with their name.
    // TAVRIN_NO_ERROR_BOX keeps it from waiting for a click in automated runs.
    if (std::getenv("TAVRIN_NO_ERROR_BOX")) return;
    std::u16string text = win32::to_utf16(message);
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()), win32::program_title().c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
}

}  // namespace tavrin::platform
