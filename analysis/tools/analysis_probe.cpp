// analysis_probe [--pauses] RECORDING UNITS_FILE [TRUTH_FILE]
// A developer's look at the recording analysis: each unit's start, whether
// it was found and how sure the boundary is, the whole recording's
// confidence and what each stage cost. UNITS_FILE has one line per unit,
// "letters optional01 [vowels [marks]]". TRUTH_FILE, when given, has one start time in
// seconds per unit (or "-" for a unit the recording leaves out), and the
// errors are printed next to the starts. PROBE_LEVELS=FROM:TO in the
// environment prints the envelope (dB, one line per hop) between two times.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrin/analysis/recording.h"

namespace {

using tavrin::analysis::Unit;

std::vector<Unit> read_units(const char* path) {
    std::vector<Unit> units;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Unit u;
        int optional = 0;
        if (fields >> u.letters >> optional) {
            u.optional = optional != 0;
            fields >> u.vowels >> u.vowel_marks;  // third and fourth columns, when there are
            units.push_back(u);
        }
    }
    return units;
}

std::vector<double> read_truth(const char* path) {
    std::vector<double> truth;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::size_t index = 0;
        std::string time;
        if (!(fields >> index >> time)) continue;
        if (truth.size() <= index) truth.resize(index + 1, NAN);
        char* end = nullptr;
        const double value = std::strtod(time.c_str(), &end);
        truth[index] = end != time.c_str() ? value : NAN;
    }
    return truth;
}

class Stopwatch final {
public:
    double wall_ms() const { return std::chrono::duration<double, std::milli>(Clock::now() - wall_).count(); }
    double cpu_ms() const { return 1000.0 * static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point wall_ = Clock::now();
    std::clock_t cpu_ = std::clock();
};

}  // namespace

int main(int argc, char** argv) {
    // --pauses first: list the pauses found as well.
    const bool list_pauses = argc > 1 && std::string(argv[1]) == "--pauses";
    if (list_pauses) --argc, ++argv;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s [--pauses] RECORDING UNITS_FILE [TRUTH_FILE]\n", argv[0]);
        return 2;
    }
    const std::vector<Unit> units = read_units(argv[2]);
    const std::vector<double> truth = argc > 3 ? read_truth(argv[3]) : std::vector<double>{};
    std::atomic<bool> cancel{false};

    Stopwatch decode;
    const auto envelope = tavrin::analysis::read_envelope(argv[1], cancel);
    const double decode_ms = decode.cpu_ms(), decode_wall = decode.wall_ms();
    if (!envelope) {
        std::fprintf(stderr, "%s\n", envelope.error().message.c_str());
        return 1;
    }
    Stopwatch pausing;
    const auto pauses = tavrin::analysis::find_pauses(*envelope);
    const double pauses_ms = pausing.cpu_ms();
    Stopwatch aligning;
    const auto alignment = tavrin::analysis::align_units(*envelope, pauses, units);
    const double align_ms = aligning.cpu_ms();

    if (const char* window = std::getenv("PROBE_LEVELS")) {
        double from = 0, to = 0;
        std::sscanf(window, "%lf:%lf", &from, &to);
        const auto& lv = envelope->level_db;
        for (std::size_t i = 0; i < lv.size(); ++i) {
            const double t = static_cast<double>(i) * envelope->hop_seconds;
            if (t >= from && t <= to) std::printf("level %.2f %.1f\n", t, lv[i]);
        }
    }
    if (list_pauses) {
        for (const auto& p : pauses) {
            std::printf("pause %.2f %.2f %.2f %.1f %.2f\n", p.start_seconds, p.end_seconds,
                        p.end_seconds - p.start_seconds, p.depth_db, p.above_floor);
        }
    }
    std::printf("unit letters optional present start confidence%s\n", truth.empty() ? "" : " truth error");
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto& t = alignment.units[i];
        std::printf("%zu %d %d %d %.2f %.2f", i, units[i].letters, units[i].optional ? 1 : 0, t.present ? 1 : 0,
                    t.start_seconds, t.confidence);
        if (i < truth.size()) {
            if (std::isnan(truth[i])) std::printf(" - %s", t.present ? "present" : "ok");
            else std::printf(" %.2f %+.2f", truth[i], t.present ? t.start_seconds - truth[i] : NAN);
        }
        std::printf("\n");
    }
    std::printf("recording %.1f s, speech %.2f..%.2f s, %zu pauses, %.3f s per letter, confidence %.2f\n",
                envelope->seconds, alignment.speech_start_seconds, alignment.speech_end_seconds, pauses.size(),
                alignment.seconds_per_letter, alignment.confidence);
    std::printf("cpu ms: decode %.0f (wall %.0f), pauses %.1f, align %.1f, total %.0f\n", decode_ms, decode_wall,
                pauses_ms, align_ms, decode_ms + pauses_ms + align_ms);
    return 0;
}
