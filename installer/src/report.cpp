/*
 * Turns a Failure into one line naming the step, the file and the system's text for its error
 * code. The line goes to the standard error handle when there is one, then into an error message
 * box unless TAVRIN_INSTALLER_NO_MESSAGE_BOX holds a non-empty value.
 */
#include "report.h"

#include <windows.h>

#include <string>

namespace tavrin::installer {
namespace {

constexpr wchar_t kTitle[] = L"Tavrin Screen Saver";
constexpr wchar_t kNoMessageBox[] = L"TAVRIN_INSTALLER_NO_MESSAGE_BOX";

std::wstring SystemMessage(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores a pointer to a buffer it allocates into
    // `text`, hence the cast of &text; when there is no text for the code the length is 0 and the
    // line falls back to "error N".
    const DWORD length = FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    LocalFree(text);
    // A trailing line break or space is trimmed so that the message ends the line.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return message;
}

std::wstring Describe(const Failure& failure) {
    return L"Tavrin Screen Saver " + failure.what + L" \"" + failure.path + L"\": " + SystemMessage(failure.error);
}

bool MessageBoxWanted() {
    wchar_t value[2] = {};
    // The return is 0 only when the variable is unset or empty; a longer value returns the size it
    // needs, which is also non-zero.
    return GetEnvironmentVariableW(kNoMessageBox, value, 2) == 0;
}

void WriteToStandardError(const std::wstring& line) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    const std::wstring text = line + L"\r\n";
    DWORD written = 0;
    // A console gets the wide text directly; a pipe or a file, or a console write that fails, gets
    // UTF-8 bytes instead.
    if (GetFileType(err) == FILE_TYPE_CHAR &&
        WriteConsoleW(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        return;
    }
    const int size = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), bytes, nullptr, nullptr);
    WriteFile(err, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

void ReportFailure(const Failure& failure) {
    const std::wstring line = Describe(failure);
    WriteToStandardError(line);
    if (MessageBoxWanted()) MessageBoxW(nullptr, line.c_str(), kTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tavrin::installer
