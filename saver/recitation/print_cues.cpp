#include "recitation/print_cues.h"

#include <cstdio>
#include <string>
#include <vector>

#include "recitation/cue_finder.h"
#include "recitation/lrc.h"
#include "recitation/script_rows.h"
#include "saver/maker/maker.h"
#include "tavrin/core/files.h"
#include "tavrin/forms/codepage.h"
#include "tavrin/platform/plot.h"

namespace tavrin::saver {

namespace {

// Words as a command line gives them: spaces apart, double quotes around a
// word that holds spaces.
std::vector<std::string> Words(std::string_view args) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : args) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

bool IsCuesSwitch(std::string w) {
    for (char& c : w) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return w == "--cues" || w == "/cues" || w == "-cues";
}

// The timing file that belongs to a recording: the same name, ".lrc".
std::string LrcBeside(const std::string& recording) {
    std::size_t slash = recording.find_last_of("/\\");
    std::size_t dot = recording.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return recording + ".lrc";
    return recording.substr(0, dot) + ".lrc";
}

std::vector<std::string> RowTexts() {
    std::vector<std::string> texts;
    for (const ScriptRow& row : kRecitationScript) texts.push_back(forms::cp1256_to_utf8(row.text_cp1256));
    return texts;
}

int Plot(const std::string& recording, const std::vector<double>& cues, const std::string& png) {
    std::atomic<bool> cancel{false};
    auto envelope = analysis::read_envelope(recording, cancel);
    if (!envelope) {
        std::fprintf(stderr, "%s: %s\n", recording.c_str(), envelope.error().message.c_str());
        return 2;
    }
    platform::CurvePlot plot;
    plot.step_seconds = envelope->hop_seconds;
    plot.level_db = envelope->level_db;
    for (const auto& p : analysis::find_pauses(*envelope)) plot.shaded.push_back({p.start_seconds, p.end_seconds});
    for (std::size_t row = 0; row < cues.size(); ++row) plot.marks.push_back({cues[row], std::to_string(row)});
    auto written = platform::write_curve_plot(plot, png);
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error().message.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

std::optional<int> RunCuesCommand(std::string_view args) {
    std::vector<std::string> words = Words(args);
    std::string recording, png;
    bool asked = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (IsCuesSwitch(words[i]) && i + 1 < words.size()) {
            asked = true;
            recording = words[++i];
        } else if (words[i] == "--cues-plot" && i + 1 < words.size()) {
            png = words[++i];
        } else if (IsCuesSwitch(words[i])) {
            asked = true;
        }
    }
    if (!asked) return std::nullopt;
    if (recording.empty()) {
        std::fprintf(stderr, "usage: --cues RECORDING.mp3 [--cues-plot FILE.png]\n");
        return 2;
    }
    auto analyser = MakeRecordingAnalyser();
    std::atomic<bool> cancel{false};
    auto length = analyser->seconds(recording, cancel);
    if (!length) {
        std::fprintf(stderr, "%s: %s\n", recording.c_str(), length.error().message.c_str());
        return 2;
    }
    CueSearch search{recording, LrcBeside(recording),
                     core::user_cache_folder("tavrin-screensaver", "Tavrin Screen Saver").value_or("")};
    CueSet set = FindCues(search, *analyser, cancel, [](const CueSet&) {});
    for (const auto& note : set.notes) std::fprintf(stderr, "%s\n", note.c_str());
    std::fprintf(stderr, "source: %s, confidence %.2f\n", OriginName(set.origin), set.confidence);
    std::string lrc = WriteLrc(set.seconds, RowTexts(), *length, "Tavrin Screen Saver " + std::string(maker::kVersionText));
    std::fwrite(lrc.data(), 1, lrc.size(), stdout);
    std::fflush(stdout);
    if (!png.empty()) {
        if (int status = Plot(recording, set.seconds, png)) return status;
    }
    return set.origin == CueOrigin::Scaled ? 3 : 0;
}

}  // namespace tavrin::saver
