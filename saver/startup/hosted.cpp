// The hosted start: on X, screen-saver hosts run the program inside a
// window of theirs, named by XSCREENSAVER_WINDOW or by -window-id, or ask
// for the screen's own window with -root. The program then shows the
// full-screen cover laid out for that window, as its child; the host keeps
// input and the pointer and decides when it ends.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "cover/frm_cover.h"
#include "saver/program.h"
#include "startup/sub_main.h"
#include "tavrin/forms/application.h"

namespace tavrin::saver {

namespace {

std::vector<std::string> Words(std::string_view args) {
    std::istringstream in{std::string(args)};
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool IsRootSwitch(const std::string& w) { return w == "-root" || w == "--root"; }
bool IsWindowIdSwitch(const std::string& w) { return w == "-window-id" || w == "--window-id"; }

void EndHosted(const std::string& why) {
    std::fprintf(stderr, "Tavrin Screen Saver: %s\n", why.c_str());
    forms::Application::instance().end(2);
}

}  // namespace

std::optional<HostRequest> HostRequestFor(std::string_view args, const char* environment_window) {
    const bool from_environment = environment_window && *environment_window;
    std::vector<std::string> words = Words(args);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (IsWindowIdSwitch(words[i])) return HostRequest{i + 1 < words.size() ? words[i + 1] : std::string()};
    }
    for (const std::string& w : words) {
        if (!IsRootSwitch(w)) continue;
        if (from_environment) return HostRequest{environment_window};
        return HostRequest{std::string(), true};
    }
    // A host that gives only the window (no arguments at all) means it too.
    if (words.empty() && from_environment) return HostRequest{environment_window};
    return std::nullopt;
}

std::optional<platform::WindowHandle> HostWindowNumber(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'                 ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
    }
    // Window ids are positive 32-bit numbers.
    if (value <= 0 || value > 0xFFFFFFFFll) return std::nullopt;
    return value;
}

void StartHosted(const HostRequest& request) {
    platform::WindowHandle host = platform::kScreenWindow;
    if (!request.screen) {
        auto number = HostWindowNumber(request.window);
        if (!number) return EndHosted("the host window \"" + request.window + "\" is not a window number");
        host = *number;
    }
    auto& plat = forms::Application::instance().platform();
    if (auto attached = plat.attach_host(host); !attached) return EndHosted(attached.error().message);
    // The cover loads with the host's area as its screen, then fills the
    // host; its first Resize lays it out for that size.
    FrmCover& cover = frmCover();
    plat.embed_in_host(cover.hWnd());
}

}  // namespace tavrin::saver
