#pragma once
// Runs a movie through the stage and the script machine directly, so tests
// can read script variables and timeline state.
#include <string>

#include "avm1/vm.h"
#include "display/stage.h"
#include "parser/movie_parser.h"
#include "tests/fixtures.h"

namespace tavrin::swf::testing {

class ScriptHarness final {
public:
    ScriptHarness(const std::vector<std::uint8_t>& bytes, Clock clock = fixed_clock(0), Limits limits = {})
        : limits_(limits), clock_(std::move(clock)), movie_(parse(bytes, limits_)),
          stage_(movie_, limits_, clock_.cpu_us, clock_.steady_us), vm_(stage_, clock_, limits_) {}

    // One frame as the player runs it; returns the error text, empty if none.
    std::string frame() {
        vm_.begin_frame();
        stage_.begin_frame();
        if (started_) {
            vm_.run_intervals();
            vm_.run_enter_frame();
        }
        started_ = true;
        stage_.run_frame();
        if (stage_.error().empty()) vm_.run_queued_actions();
        vm_.collect_garbage();
        return !stage_.error().empty() ? stage_.error() : vm_.error();
    }

    // A variable of the root, or a member path such as "clip.count".
    std::string var(const std::string& path) {
        avm1::Value v = vm_.clip_object(stage_.root());
        std::size_t from = 0;
        for (;;) {
            std::size_t dot = path.find('.', from);
            v = vm_.get_member(v, path.substr(from, dot == std::string::npos ? dot : dot - from));
            if (dot == std::string::npos) break;
            from = dot + 1;
        }
        return avm1::to_string(v, 7);
    }

    Stage& stage() { return stage_; }
    avm1::Vm& vm() { return vm_; }

private:
    static Movie parse(const std::vector<std::uint8_t>& bytes, const Limits& limits) {
        auto m = parse_movie(bytes, limits);
        EXPECT_TRUE(m.ok()) << (m.ok() ? "" : m.error().message);
        return m.ok() ? std::move(m.value()) : Movie{};
    }

    Limits limits_;
    Clock clock_;
    Movie movie_;
    Stage stage_;
    avm1::Vm vm_;
    bool started_ = false;
};

// A movie whose first frame runs `code`.
inline std::vector<std::uint8_t> script_movie(const ActionWriter& code,
                                              std::vector<std::vector<std::uint8_t>> before = {}) {
    before.push_back(do_action(code.bytes()));
    return movie(100, 100, before);
}

}  // namespace tavrin::swf::testing
