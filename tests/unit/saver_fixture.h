#pragma once
// The screen saver's forms on the fake platform, started as the command
// line says.
#include "cover/frm_cover.h"
#include "fake_app.h"
#include "saver/program.h"
#include "startup/run_mode.h"
#include "startup/sub_main.h"

namespace tavrin::testing {

class SaverTest : public FakeApp {
public:
    ~SaverTest() override { saver::release_forms(); }

    // Runs Main with these arguments and handles what it leaves pending.
    void start(const std::string& args) {
        saver::set_command_line(args);
        saver::Main();
        if (!app.ended()) app.pump();
    }
    saver::FrmCover& cover() { return saver::frmCover(); }
    platform::WindowHandle cover_window() { return cover().hWnd(); }
};

}  // namespace tavrin::testing
