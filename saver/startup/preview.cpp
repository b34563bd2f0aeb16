// The preview start: the cover window becomes a child of the host window
// that the command line names, filling its client area.
#include <cstdio>

#include "cover/frm_cover.h"
#include "saver/program.h"
#include "startup/sub_main.h"
#include "tavrin/forms/application.h"
#include "tavrin/platform/win32.h"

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
    std::fprintf(stderr, "Tavrin Screen Saver: %s (arguments \"%s\")\n", why, args.c_str());
    forms::Application::instance().end(2);
}
}  // namespace

void StartPreview(const std::string& normalized) {
    auto number = GetTrailingNumber(normalized);
    if (!number) return EndPreview("the preview switch names no host window", normalized);
    win32::HWND host = *number;

    win32::RECT rect;
    if (!win32::GetClientRect(host, &rect)) return EndPreview("the preview host window does not exist", normalized);

    FrmCover& cover = frmCover();
    cover.Caption = "Preview";
    win32::HWND self = cover.hWnd();
    win32::SetWindowLongA(self, win32::kGwlStyle, win32::GetWindowLongA(self, win32::kGwlStyle) | win32::kWsChild);
    win32::SetParent(self, host);
    win32::SetWindowLongA(self, win32::kGwlHwndParent, static_cast<std::int32_t>(host));
    win32::SetWindowPos(self, 0, 0, 0, rect.right, rect.bottom,
                        win32::kSwpNoZOrder | win32::kSwpNoActivate | win32::kSwpShowWindow);
}

}  // namespace tavrin::saver
