// The process: the platform, the application, Main, then the event loop
// until the last form is unloaded.
#include <memory>
#include <string>

#include "recitation/print_cues.h"
#include "saver/program.h"
#include "startup/run_mode.h"
#include "startup/sub_main.h"
#include "tavrin/forms/application.h"
#include "tavrin/platform/native.h"

int main(int argc, char** argv) {
    // Printing a recording's cue times needs no window.
    if (auto status = tavrin::saver::RunCuesCommand(tavrin::platform::native_argument_words(argc, argv)))
        return *status;
    auto created = tavrin::platform::create_native_platform();
    if (!created) {
        tavrin::platform::report_native_error("Tavrin Screen Saver: " + created.error().message);
        return 1;
    }
    std::unique_ptr<tavrin::platform::Platform> plat = std::move(created.value());
    tavrin::saver::set_command_line(tavrin::platform::native_arguments(argc, argv));

    int status = 0;
    {
        tavrin::forms::Application app(*plat);
        try {
            // Main runs as one step against other starts of the program, so
            // that simultaneous full-screen starts sort themselves out as
            // the single-instance check means them to.
            plat->begin_instance_start();
            tavrin::saver::Main();
            plat->end_instance_start();
            status = app.ended() ? app.exit_status() : app.run();
        } catch (const std::exception& e) {
            plat->end_instance_start();
            app.report_unhandled(e);
            status = app.exit_status();
        }
        tavrin::saver::release_forms();
    }
    return status;
}
