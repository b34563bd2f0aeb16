/*
 * Handles the command-line request for cue times. Request scans every word: the cues switch (any
 * case, with "--", "/" or "-") takes the next word as the recording, "--cues-plot" and "--verses"
 * take the next word, and any other word makes the request bad. RunCuesCommand gets the length,
 * then finds the cues with FindCues for the whole sura, or PartCues for a verse range. It prints
 * notes and the source to stderr, an LRC file to stdout, and optionally a plot.
 */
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

bool IsCuesSwitch(std::string w) {
    // Only ASCII capitals are lowered, which is all the switch spellings need.
    for (char& c : w) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return w == "--cues" || w == "/cues" || w == "-cues";
}

// The timing file that belongs to a recording: the same name, ".lrc".
std::string LrcBeside(const std::string& recording) {
    std::size_t slash = recording.find_last_of("/\\");
    std::size_t dot = recording.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "C:\a.b\rec" gives "C:\a.b\rec.lrc",
    // while "rec.mp3" gives "rec.lrc".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return recording + ".lrc";
    return recording.substr(0, dot) + ".lrc";
}

std::vector<std::string> RowTexts(const std::vector<int>& rows) {
    std::vector<std::string> texts;
    for (int row : rows) texts.push_back(forms::cp1256_to_utf8(kRecitationScript[row].text_cp1256));
    return texts;
}

int Plot(const std::string& recording, const std::vector<double>& cues, const std::vector<int>& rows,
         const std::string& png) {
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
    // Each mark is labelled with its script row number, so cues[i] must have a matching rows[i].
    for (std::size_t i = 0; i < cues.size(); ++i) plot.marks.push_back({cues[i], std::to_string(rows[i])});
    auto written = platform::write_curve_plot(plot, png);
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error().message.c_str());
        return 2;
    }
    return 0;
}

struct CuesRequest {
    bool asked = false;
    std::string recording, png;
    std::optional<VerseRange> verses;  // a recording of part of the sura
    bool ok = true;
};

// "A-B" with 1 <= A <= B <= 52.
std::optional<VerseRange> Verses(const std::string& text) {
    int first = 0, last = 0;
    char dash = 0;
    // "3-7" is accepted. "3 - 7" is refused, because %c reads the space instead of the dash.
    if (std::sscanf(text.c_str(), "%d%c%d", &first, &dash, &last) != 3 || dash != '-') return std::nullopt;
    // The highest verse is the row count less the two opening rows and the closing one, matching
    // the rows ScriptRowsOf gives.
    if (first < 1 || last > kRecitationRowCount - 3 || first > last) return std::nullopt;
    return VerseRange{first, last};
}

CuesRequest Request(const std::vector<std::string>& words) {
    CuesRequest r;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool has_value = i + 1 < words.size();
        if (IsCuesSwitch(words[i])) {
            r.asked = true;
            // A switch that is the last word leaves the recording empty, and the request is
            // refused below.
            if (has_value) r.recording = words[++i];
        } else if (words[i] == "--cues-plot" && has_value) {
            r.png = words[++i];
        } else if (words[i] == "--verses" && has_value) {
            r.verses = Verses(words[++i]);
            // One bad range makes the whole request bad.
            r.ok = r.ok && r.verses;
        } else {
            r.ok = false;
        }
    }
    r.ok = r.ok && !r.recording.empty();
    return r;
}

// A recording of part of the sura has no timing file or stored times: its
// own analysis, or nothing.
CueSet PartCues(const std::string& recording, VerseRange verses) {
    std::atomic<bool> cancel{false};
    auto aligned = MakeRecordingAnalyser(verses)->align(recording, cancel);
    // A failed analysis still returns one zero time per row of the range, labelled Scaled so the
    // exit status is 3.
    if (!aligned)
        return CueSet{std::vector<double>(ScriptRowsOf(verses).size()),
                      CueOrigin::Scaled,
                      0.0,
                      {recording + ": " + aligned.error().message}};
    CueSet set{CuesFromAlignment(*aligned), CueOrigin::Analysis, aligned->confidence, {}};
    // An unsure analysis keeps its times but is labelled Scaled, for the exit status.
    if (set.confidence < analysis::kLowConfidence) set.origin = CueOrigin::Scaled;
    return set;
}

}  // namespace

std::optional<int> RunCuesCommand(const std::vector<std::string>& words) {
    CuesRequest request = Request(words);
    if (!request.asked) return std::nullopt;
    if (!request.ok) {
        std::fprintf(stderr, "usage: --cues RECORDING.mp3 [--cues-plot FILE.png] [--verses FIRST-LAST]\n");
        return 2;
    }
    std::atomic<bool> cancel{false};
    // The length is needed for the LRC [length:] tag. An unreadable recording stops the command
    // here with status 2.
    auto length = MakeRecordingAnalyser()->seconds(request.recording, cancel);
    if (!length) {
        std::fprintf(stderr, "%s: %s\n", request.recording.c_str(), length.error().message.c_str());
        return 2;
    }
    const VerseRange verses = request.verses.value_or(VerseRange{});
    CueSet set;
    std::vector<std::string> notes;
    if (request.verses) {
        set = PartCues(request.recording, verses);
    } else {
        CueSearch search{request.recording, LrcBeside(request.recording),
                         core::user_cache_folder("tavrin-screensaver", "Tavrin Screen Saver").value_or("")};
        auto analyser = MakeRecordingAnalyser();
        // Set empties the notes it hands out, so notes from the published stretched set are
        // collected here, and the final set's notes are added after.
        auto keep_notes = [&notes](const CueSet& s) { notes.insert(notes.end(), s.notes.begin(), s.notes.end()); };
        set = FindCues(search, *analyser, cancel, keep_notes);
    }
    notes.insert(notes.end(), set.notes.begin(), set.notes.end());
    for (const auto& note : notes) std::fprintf(stderr, "%s\n", note.c_str());
    std::fprintf(stderr, "source: %s, confidence %.2f\n", OriginName(set.origin), set.confidence);
    const std::vector<int> rows = ScriptRowsOf(verses);
    std::string lrc =
        WriteLrc(set.seconds, RowTexts(rows), *length, "Tavrin Screen Saver " + std::string(maker::kVersionText));
    std::fwrite(lrc.data(), 1, lrc.size(), stdout);
    std::fflush(stdout);
    if (!request.png.empty()) {
        // A failed plot makes the status 2, even though the LRC file was already printed.
        if (int status = Plot(request.recording, set.seconds, rows, request.png)) return status;
    }
    // Stored, timing-file and confident analysed times give 0.
    return set.origin == CueOrigin::Scaled ? 3 : 0;
}

}  // namespace tavrin::saver
