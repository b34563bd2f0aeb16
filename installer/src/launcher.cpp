// Tavrin Screen Saver.exe: hands the screen saver file in the system folder
// to the display settings applet through a two-line batch file written into
// the temporary folder, started hidden. The program has one window that is
// never shown; its creation does all the work, and the program ends as soon
// as the batch file has been started.
//
// Exit status: 0 when the batch file was written and started, 1 when it
// could not be created or written, 2 when it could not be started. A failure
// is reported once (see report.h); success is silent.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "batch_file.h"
#include "report.h"

namespace tavrin::installer {
namespace {

constexpr wchar_t kWindowClass[] = L"frmCover";

// The value of an environment variable; a variable that is not set gives
// an empty text.
std::wstring Environment(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);  // too small: `length` counts the terminating zero
    }
}

// The window's Load step: write the batch file, start it. The result is the
// program's exit status.
int Load() {
    const std::wstring windir = Environment(L"WinDir");
    const std::wstring temp = Environment(L"temp");
    const std::wstring path = BatchPath(temp);
    if (auto failure = WriteBatchFile(path, BatchText(windir))) {
        ReportFailure(*failure);
        return 1;
    }
    if (auto failure = StartHidden(path)) {
        ReportFailure(*failure);
        return 2;
    }
    return 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CREATE) {
        auto* status = static_cast<int*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        *status = Load();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// The window as designed: minimized, no border, no control box, not in the
// taskbar. It is created but never shown.
int RunHiddenWindow(HINSTANCE instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&window_class)) return Load();
    int status = 0;
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP | WS_MINIMIZE, 0, 0, 0, 0, nullptr,
                                  nullptr, instance, &status);
    if (!window) return Load();
    DestroyWindow(window);
    return status;
}

}  // namespace
}  // namespace tavrin::installer

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The shell's start of a document may use COM; it wants it set up on the calling thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const int status = tavrin::installer::RunHiddenWindow(instance);
    if (SUCCEEDED(com)) CoUninitialize();
    return status;
}
