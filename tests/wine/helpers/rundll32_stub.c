/* Stands in for the system's rundll32.exe in tests: it records how it was
 * called and does nothing else. It appends one line per call, UTF-8, to the
 * file that TAVRIN_STUB_LOG names (or "rundll32-calls.txt" beside itself):
 *   <command line> TAB <current folder> TAB <show flag or "-">
 * where the show flag is the wShowWindow its start-up information carries
 * when it carries one. With TAVRIN_STUB_HOLD_MS it then waits that long and
 * appends "done" on a line of its own, so that a test can tell whether the
 * program that started it waited for it. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

static void append_utf8(HANDLE file, const wchar_t* text) {
    char buffer[4 * 4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
    DWORD written;
    if (n > 1) WriteFile(file, buffer, (DWORD)(n - 1), &written, NULL);
}

static void log_path(wchar_t* path, DWORD size) {
    DWORD n = GetEnvironmentVariableW(L"TAVRIN_STUB_LOG", path, size);
    if (n > 0 && n < size) return;
    n = GetModuleFileNameW(NULL, path, size);
    wchar_t* slash = wcsrchr(path, L'\\');
    if (slash) wcscpy(slash + 1, L"rundll32-calls.txt");
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR args, int show) {
    (void)instance;
    (void)previous;
    (void)args;
    (void)show;
    wchar_t path[MAX_PATH * 4], folder[MAX_PATH * 4], flag[16] = L"-";
    log_path(path, MAX_PATH * 4);
    if (!GetCurrentDirectoryW(MAX_PATH * 4, folder)) folder[0] = 0;
    STARTUPINFOW info;
    GetStartupInfoW(&info);
    if (info.dwFlags & STARTF_USESHOWWINDOW) swprintf(flag, 16, L"%u", (unsigned)info.wShowWindow);
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 3;
    append_utf8(file, GetCommandLineW());
    append_utf8(file, L"\t");
    append_utf8(file, folder);
    append_utf8(file, L"\t");
    append_utf8(file, flag);
    append_utf8(file, L"\n");
    CloseHandle(file);
    wchar_t hold[16];
    if (GetEnvironmentVariableW(L"TAVRIN_STUB_HOLD_MS", hold, 16) && hold[0]) {
        Sleep((DWORD)_wtoi(hold));
        file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
        if (file == INVALID_HANDLE_VALUE) return 3;
        append_utf8(file, L"done\n");
        CloseHandle(file);
    }
    return 0;
}
