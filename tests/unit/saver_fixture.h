#pragma once
// The screen saver's forms on the fake platform, started as the command
// line says.
#include <future>

#include "cover/frm_cover.h"
#include "fake_app.h"
#include "saver/program.h"
#include "startup/run_mode.h"
#include "startup/sub_main.h"

namespace tavrin::testing {

// An analyser that answers at once with what the test gives it: by default
// the length of the recording the stored cues belong to.
class ScriptedAnalyser final : public saver::RecordingAnalyser {
public:
    struct Answers {
        Expected<double> seconds = 748.2;
        Expected<analysis::Alignment> alignment = Error{"no alignment"};
        std::atomic<int> align_calls = 0;
        // When set, the alignment says it has begun, then waits until the
        // test opens the gate.
        std::shared_future<void> gate;
        std::promise<void> aligning;
        std::atomic<bool> cancelled = false;
    };
    explicit ScriptedAnalyser(std::shared_ptr<Answers> a) : a_(std::move(a)) {}
    Expected<double> seconds(const std::string&, const std::atomic<bool>&) override { return a_->seconds; }
    Expected<analysis::Alignment> align(const std::string&, const std::atomic<bool>& cancel) override {
        ++a_->align_calls;
        if (a_->gate.valid()) {
            a_->aligning.set_value();
            // As the real analysis does, it stops when told to.
            while (a_->gate.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
                if (cancel) {
                    a_->cancelled = true;
                    return Error{"cancelled"};
                }
            }
        }
        return a_->alignment;
    }

private:
    std::shared_ptr<Answers> a_;
};

class SaverTest : public FakeApp {
public:
    SaverTest() {
        saver::set_cue_search_setup(
            {[a = answers] { return std::make_unique<ScriptedAnalyser>(a); }, [] { return std::string(); }});
    }
    ~SaverTest() override { saver::release_forms(); }

    std::shared_ptr<ScriptedAnalyser::Answers> answers = std::make_shared<ScriptedAnalyser::Answers>();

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
