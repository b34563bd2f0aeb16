// The preview start: the cover window becomes a child of the host window
// that the command line names, filling its client area.
#include <cstdio>

#include "cover/frm_cover.h"
#include "saver/program.h"
#include "startup/sub_main.h"
#include "tavrin/forms/application.h"
#include "tavrin/platform/report.h"
#include "tavrin/platform/windows_calls.h"

namespace tavrin::saver {

std::optional<std::int32_t> GetTrailingNumber(std::string_view text) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return std::nullopt;
    text = text.substr(b, text.find_last_not_of(' ') - b + 1);
    std::size_t n = text.size();
    while (n >= 1 && text[n - 1] >= '0' && text[n - 1] <= '9') --n;
    std::string_view digits = text.substr(n);
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > 2147483647) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

namespace {
// A preview that cannot find its host ends before any window exists.
void EndPreview(const char* why, const std::string& args) {
    platform::write_error_line(std::string(why) + " (arguments \"" + platform::shortened(args) + "\")");
    forms::Application::instance().end(2);
}

// The host went while the cover was being made: the preview ends as it does
// when the host goes later, and its window is never shown anywhere else.
void HostLost(FrmCover& cover) {
    cover.Unload();
    forms::Application::instance().end(0);
}
}  // namespace

void StartPreview(const std::string& normalized) {
    auto number = GetTrailingNumber(normalized);
    if (!number) return EndPreview("the preview switch names no host window", normalized);
    windows_calls::HWND host = *number;
    // The host may be destroyed at any moment, also while the cover loads:
    // from here on that ends the preview.
    if (!forms::Application::instance().end_with_window(host))
        return EndPreview("the preview host window does not exist", normalized);

    windows_calls::RECT rect;
    if (!windows_calls::GetClientRect(host, &rect))
        return EndPreview("the preview host window does not exist", normalized);

    FrmCover& cover = frmCover();
    cover.Caption = "Preview";
    windows_calls::HWND self = cover.hWnd();
    const std::int32_t style = windows_calls::GetWindowLongA(self, windows_calls::kGwlStyle);
    windows_calls::SetWindowLongA(self, windows_calls::kGwlStyle, style | windows_calls::kWsChild);
    if (!windows_calls::SetParent(self, host)) return HostLost(cover);
    windows_calls::SetWindowLongA(self, windows_calls::kGwlHwndParent, static_cast<std::int32_t>(host));
    windows_calls::SetWindowPos(
        self, 0, 0, 0, rect.right, rect.bottom,
        windows_calls::kSwpNoZOrder | windows_calls::kSwpNoActivate | windows_calls::kSwpShowWindow);
}

}  // namespace tavrin::saver
