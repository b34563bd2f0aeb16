// The process: the platform, the application, Main, then the event loop
// until the last form is unloaded.
#include <cstdio>
#include <string>

#include "saver/program.h"
#include "startup/run_mode.h"
#include "startup/sub_main.h"
#include "tavrin/forms/application.h"
#include "tavrin/platform/report.h"
#include "tavrin/platform/x11_platform.h"

int main(int argc, char** argv) {
    using namespace tavrin;
    auto created = platform::create_x11_platform();
    if (!created) {
        platform::report_error(created.error().message);
        return 1;
    }
    std::unique_ptr<platform::Platform> plat = std::move(created.value());
    platform::set_current(plat.get());

    std::string args;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) args += ' ';
        args += argv[i];
    }
    saver::set_command_line(args);

    int status = 0;
    {
        forms::Application app(*plat);
        try {
            // Main runs as one step against other starts of the program, so
            // that simultaneous full-screen starts sort themselves out as
            // the single-instance check means them to.
            plat->begin_instance_start();
            saver::Main();
            plat->end_instance_start();
            status = app.ended() ? app.exit_status() : app.run();
        } catch (const std::exception& e) {
            plat->end_instance_start();
            app.report_unhandled(e);
            status = app.exit_status();
        }
        saver::release_forms();
    }
    platform::set_current(nullptr);
    return status;
}
