// Start-up: the run mode from the command line, the single-instance check,
// and the window of each mode.
#include "startup/sub_main.h"

#include <cctype>
#include <cstdlib>

#include "config/frm_config.h"
#include "cover/frm_cover.h"
#include "saver/program.h"
#include "startup/run_mode.h"
#include "tavrin/forms/application.h"
#include "tavrin/platform/windows_calls.h"

namespace tavrin::saver {

std::int32_t RunMode = RunModeFullScreen;

namespace {
std::string g_command_line;
constexpr const char* kSingleInstanceTitle = "Lumarest/S";
}  // namespace

const std::string& CommandLine() { return g_command_line; }
void set_command_line(std::string args) { g_command_line = std::move(args); }

std::string NormalizedCommandLine(std::string_view args) {
    std::size_t b = args.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = args.find_last_not_of(' ');
    std::string out(args.substr(b, e - b + 1));
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::int32_t RunModeFor(std::string_view normalized) {
    std::string_view sw = normalized.substr(0, 2);
    if (sw == "/C") return RunModeConfigure;
    if (sw.empty() || sw == "/S") return RunModeFullScreen;
    if (sw == "/P" || sw == "/T" || sw == "/A") return RunModePreview;
    return RunModeFullScreen;
}

void Main() {
    // A screen-saver host on X asks with switches of its own; every other
    // command line, and every one where no host can be served, goes through
    // the switch table.
    auto host = forms::Application::instance().platform().can_host()
                    ? HostRequestFor(CommandLine(), std::getenv("XSCREENSAVER_WINDOW"))
                    : std::nullopt;
    if (host) {
        RunMode = RunModeFullScreen;
        StartHosted(*host);
        return;
    }
    std::string args = NormalizedCommandLine(CommandLine());
    RunMode = RunModeFor(args);
    switch (RunMode) {
        case RunModeConfigure: frmConfig().Show(); break;
        case RunModeFullScreen:
            CheckSingleInstance();
            if (forms::Application::instance().ended()) return;
            frmCover().WindowState = forms::FormWindowState::Maximized;
            frmCover().Show();
            windows_calls::ShowCursor(windows_calls::kFalse);
            break;
        case RunModePreview: StartPreview(args); break;
    }
}

void CheckSingleInstance() {
    auto& app = forms::Application::instance();
    if (!app.PrevInstance()) return;
    if (windows_calls::FindWindowA(nullptr, kSingleInstanceTitle) != 0) {
        app.end(0);
        return;
    }
    frmCover().Caption = kSingleInstanceTitle;
}

}  // namespace tavrin::saver
