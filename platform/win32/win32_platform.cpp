// The Win32 platform: time, painting, fonts, the process and the services
// the program asks of the system.
#include "win32_backend.h"

#include <objbase.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>

#include "cairo/paint_frame.h"
#include "dshow/dshow_audio_player.h"
#include "message_map.h"
#include "tavrin/core/local_time.h"
#include "tavrin/platform/native.h"

namespace tavrin::platform::win32 {

namespace {

std::string narrow(const wchar_t* w) {
    return to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(w), std::wcslen(w)));
}

std::wstring module_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring file_name(const std::wstring& path) {
    auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool same_name(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

}  // namespace

std::wstring program_title() {
    std::wstring name = file_name(module_path());
    auto dot = name.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

Win32Platform::Win32Platform() {
    QueryPerformanceFrequency(&frequency_);
    // DirectShow wants COM on the thread that uses it: the only thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        auto* self = reinterpret_cast<Win32Platform*>(GetPropW(hwnd, L"tavrin.platform"));
        if (!self && msg == WM_NCCREATE) {
            self = static_cast<Win32Platform*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
            SetPropW(hwnd, L"tavrin.platform", self);
        }
        return self ? self->on_message(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
}

Win32Platform::~Win32Platform() {
    destroying_ = true;
    for (auto& [hwnd, win] : windows_) {
        win->buffer.reset();
        clear_black(*win);
        DestroyWindow(hwnd);
    }
    windows_.clear();
    for (auto& [w, cursor] : cursors_) DestroyCursor(cursor);
    if (start_mutex_) {
        ReleaseMutex(start_mutex_);
        CloseHandle(start_mutex_);
    }
    if (running_mark_) CloseHandle(running_mark_);
    CoUninitialize();
}

std::int64_t Win32Platform::now_ms() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<std::int64_t>(now.QuadPart / frequency_.QuadPart * 1000 +
                                     now.QuadPart % frequency_.QuadPart * 1000 / frequency_.QuadPart);
}

std::int64_t Win32Platform::wall_time_ms() {
    FILETIME ft{};
    GetSystemTimePreciseAsFileTime(&ft);
    // 100 ns steps since 1601 to milliseconds since 1970.
    const auto ticks = (static_cast<std::int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return ticks / 10000 - 11644473600000LL;
}

int Win32Platform::local_offset_s(std::int64_t wall_ms) { return core::local_offset_s(wall_ms); }

PixelSize Win32Platform::screen_size() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void Win32Platform::paint(WindowHandle w, const PixelRect& dirty, const std::function<void(Painter&)>& draw) {
    WindowState* win = find(w);
    if (!win || !win->buffer) return;
    const PixelRect area = cairo::paint_frame(win->buffer->surface(), win->buffer->size(), dirty, images_, text_, draw);
    if (area.empty()) return;
    cairo_surface_flush(win->buffer->surface());
    RECT r{area.x, area.y, area.right(), area.bottom()};
    InvalidateRect(win->hwnd, &r, FALSE);
    // Shown now rather than when the queue runs dry: a busy queue (a
    // preview host's) must not keep the picture from the screen.
    UpdateWindow(win->hwnd);
}

PixelSize Win32Platform::measure_text(const TextBlock& text, int wrap_width) { return text_.measure(text, wrap_width); }

int Win32Platform::add_font_resource(const std::string& path) { return text_.add_font_file(path); }

std::string Win32Platform::program_folder() {
    std::wstring path = module_path();
    auto slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return ".";
    return narrow(path.substr(0, slash).c_str());
}

namespace {
// Named kernel objects of this program in the logon session's namespace,
// keyed by its file name (which holds no backslash).
std::wstring session_object(const std::wstring& what) {
    std::wstring name = L"Local\\Tavrin-" + file_name(module_path()) + L"-" + what;
    return name;
}
}  // namespace

void Win32Platform::begin_instance_start() {
    if (start_mutex_) return;
    start_mutex_ = CreateMutexW(nullptr, FALSE, session_object(L"start").c_str());
    // A start holds it for a moment; one that is stuck must not keep every
    // later start waiting, so after a while go on without it. A holder that
    // died leaves it abandoned, which is ours then.
    if (start_mutex_ && WaitForSingleObject(start_mutex_, 5000) == WAIT_TIMEOUT) {
        CloseHandle(start_mutex_);
        start_mutex_ = nullptr;
    }
}

void Win32Platform::end_instance_start() {
    if (!running_mark_)
        running_mark_ = CreateEventW(nullptr, TRUE, FALSE,
                                     session_object(L"running-" + std::to_wstring(GetCurrentProcessId())).c_str());
    if (start_mutex_) {
        ReleaseMutex(start_mutex_);
        CloseHandle(start_mutex_);
        start_mutex_ = nullptr;
    }
}

bool Win32Platform::other_instance_running() {
    // Any copy of the same program file in this logon session, in any run
    // mode, that has finished its start (it holds its running mark); never
    // this process.
    const std::wstring self = file_name(module_path());
    const DWORD own_pid = GetCurrentProcessId();
    DWORD own_session = 0;
    ProcessIdToSessionId(own_pid, &own_session);
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snap, &entry); more && !found; more = Process32NextW(snap, &entry)) {
        if (entry.th32ProcessID == own_pid || !same_name(file_name(entry.szExeFile), self)) continue;
        DWORD session = 0;
        if (!ProcessIdToSessionId(entry.th32ProcessID, &session) || session != own_session) continue;
        HANDLE mark =
            OpenEventW(SYNCHRONIZE, FALSE, session_object(L"running-" + std::to_wstring(entry.th32ProcessID)).c_str());
        if (mark) {
            found = true;
            CloseHandle(mark);
        }
    }
    CloseHandle(snap);
    return found;
}

Expected<void> Win32Platform::open_web_address(const std::string& address) {
    // A bare host name is a web address, as the system's web-link handler takes it.
    const std::string url = address.find("://") == std::string::npos ? "http://" + address : address;
    auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) return Error{"cannot open " + url + " (ShellExecute " + std::to_string(result) + ")"};
    return {};
}

std::unique_ptr<AudioPlayer> Win32Platform::create_audio_player() {
    return std::make_unique<dshow::DirectShowAudioPlayer>();
}

void Win32Platform::report_error(std::string_view message) { report_native_error(message); }

bool Win32Platform::input_since_start() {
    // The last input is a tick count, the process's start a system time:
    // both become ages, in ms, and are compared as such.
    LASTINPUTINFO last{};
    last.cbSize = sizeof last;
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    if (!GetLastInputInfo(&last) || !GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return false;
    GetSystemTimeAsFileTime(&now);
    auto hundred_ns = [](const FILETIME& t) {
        return (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    const std::int64_t age_ms = (hundred_ns(now) - hundred_ns(created)) / 10000;
    const std::int64_t idle_ms = static_cast<DWORD>(GetTickCount() - last.dwTime);
    return idle_ms < age_ms;
}

}  // namespace tavrin::platform::win32
