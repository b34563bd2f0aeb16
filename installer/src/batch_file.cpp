#include "batch_file.h"

#include <windows.h>

#include <string>

namespace tavrin::installer {
namespace {

constexpr std::wstring_view kInstallCommand = L"rundll32.exe desk.cpl,InstallScreenSaver %l /";
constexpr std::wstring_view kSystemFolder = L"\\System32";
constexpr std::wstring_view kScreenSaverFile = L"\\Tavrin Screen Saver.scr";
constexpr std::wstring_view kBatchName = L"\\screen.bat";
constexpr std::wstring_view kLineEnd = L"\r\n";

// The first `count` characters of `text`, never cutting a surrogate pair.
std::wstring_view FirstCharacters(std::wstring_view text, size_t count) {
    size_t units = 0;
    for (size_t taken = 0; taken < count && units < text.size(); ++taken) {
        const bool pair =
            IS_HIGH_SURROGATE(text[units]) && units + 1 < text.size() && IS_LOW_SURROGATE(text[units + 1]);
        units += pair ? 2 : 1;
    }
    return text.substr(0, units);
}

std::string ToAnsiCodePage(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

Failure FailureOf(std::wstring what, const std::wstring& path) {
    return Failure{std::move(what), path, GetLastError()};
}

// The path made whole (a bare "\\screen.bat" is on the current drive); empty
// when it cannot be.
std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return {};
    full.resize(length);
    return full;
}

// The folder's short (8.3) name; empty when there is none.
std::wstring ShortPath(const std::wstring& folder) {
    const DWORD size = GetShortPathNameW(folder.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring out(size, L'\0');
    const DWORD length = GetShortPathNameW(folder.c_str(), out.data(), size);
    if (length == 0 || length >= size) return {};
    out.resize(length);
    return out;
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring(L"C:\\Windows\\System32");
}

}  // namespace

std::wstring BatchText(std::wstring_view windir) {
    std::wstring text(FirstCharacters(windir, 2));
    text += kLineEnd;
    text += kInstallCommand;
    text += windir;
    text += kSystemFolder;
    text += kScreenSaverFile;
    text += kLineEnd;
    return text;
}

std::wstring BatchPath(std::wstring_view temp) {
    std::wstring path(temp);
    path += kBatchName;
    return path;
}

std::optional<Failure> WriteBatchFile(const std::wstring& path, std::wstring_view text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailureOf(L"could not create the batch file", path);
    const std::string bytes = ToAnsiCodePage(text);
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    std::optional<Failure> failure;
    if (!wrote || written != bytes.size()) failure = FailureOf(L"could not write the batch file", path);
    if (!CloseHandle(file) && !failure) failure = FailureOf(L"could not write the batch file", path);
    return failure;
}

std::optional<Failure> StartHidden(const std::wstring& path) {
    // The command interpreter reads its command line for %variables%, & and
    // quotes: a folder named "p%PATH%q" or "a&b" would change what it runs.
    // So it gets the batch file's bare name and finds it in its working
    // folder, which it never parses.
    std::wstring folder = FullPath(path);
    const size_t slash = folder.find_last_of(L'\\');
    if (folder.empty() || slash == std::wstring::npos) return FailureOf(L"could not start the batch file", path);
    const std::wstring name = folder.substr(slash + 1);
    folder.resize(slash == 2 ? 3 : slash);  // a drive's root keeps its backslash
    // A working folder must be shorter than MAX_PATH: a longer one is tried
    // by its short name, and otherwise reported (Wine even crashes on it).
    if (folder.size() >= MAX_PATH - 1) folder = ShortPath(folder);
    if (folder.empty() || folder.size() >= MAX_PATH - 1) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FailureOf(L"could not start the batch file", path);
    }
    const std::wstring interpreter = SystemFolder() + L"\\cmd.exe";
    std::wstring command = L"cmd.exe /d /c " + name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        folder.c_str(), &startup, &process))
        return FailureOf(L"could not start the batch file", path);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return std::nullopt;
}

}  // namespace tavrin::installer
