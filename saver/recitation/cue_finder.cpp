/*
 * Picks cue times for the recording in a fixed order: a timing file beside it, the stored cues
 * when the length matches their recording, then the analysis, and otherwise the stored cues
 * stretched to the length. FindCues publishes the stretched set before the analysis starts, so
 * something shows at once. Each Set call hands the notes gathered so far to one set and empties
 * the list, so each note goes out with exactly one set. CueFinder runs FindCues on its own thread
 * and keeps the newest set under mutex_ until take() hands it over.
 */
#include "recitation/cue_finder.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "recitation/cue_cache.h"
#include "recitation/lrc.h"
#include "recitation/script_rows.h"
#include "recitation/script_units.h"
#include "tavrin/core/files.h"

namespace tavrin::saver {

namespace {

// The file's text when there is such a file; at most one byte more than a
// timing file may hold, so that a huge one is refused without reading it.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::FILE* f = core::open_file(path, "rb");
    if (!f) return std::nullopt;
    // The buffer holds kMaxLrcBytes + 1 bytes and is cut to what fread read. A larger file
    // therefore arrives one byte over the limit, and ParseLrc refuses it.
    std::string text(kMaxLrcBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}

// The moved-from notes vector is left in an unspecified state, so it is cleared before later notes
// are pushed onto it.
CueSet Set(std::vector<double> seconds, CueOrigin origin, double confidence, std::vector<std::string>& notes) {
    CueSet set{std::move(seconds), origin, confidence, std::move(notes)};
    notes.clear();
    return set;
}

// `length` is below 0 when the recording's length is not known.
std::optional<std::vector<double>> TimingFile(const CueSearch& s, double length, std::vector<std::string>& notes) {
    auto text = ReadSmallFile(s.lrc);
    if (!text) return std::nullopt;
    auto times = ParseLrc(*text, kRecitationRowCount);
    // ParseLrc returns exactly kRecitationRowCount times in order, so the last entry is the
    // latest. The check is skipped when the length is unknown (-1).
    if (times && length >= 0 && times->back() > length + kStoredRecordingTolerance) {
        times = Error{"its last row starts after the recording ends"};
    }
    if (times) return *times;
    notes.push_back(s.lrc + " is not used: " + times.error().message);
    return std::nullopt;
}

std::vector<double> Scaled(double length) {
    std::vector<double> cues = StoredCues();
    // Each cue is stretched in proportion to the length. For a recording twice as long as the
    // stored one, a cue at 10 s moves to 20 s.
    for (double& c : cues) c *= length / kStoredRecordingSeconds;
    return cues;
}

// Sleeps a little, waking early when the search is to stop.
void Pause(const std::atomic<bool>& cancel) {
    // At most ten 50 ms sleeps, about half a second. The cancel flag is checked before each sleep.
    for (int i = 0; i < 10 && !cancel; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// The analysed cues from the cache, from another copy analysing the same
// recording at the same time, or from this copy's own analysis, which is
// then kept in the cache.
std::optional<CachedCues> AnalysedCues(const CueSearch& s, RecordingAnalyser& analyser, const std::atomic<bool>& cancel,
                                       std::vector<std::string>& notes) {
    // Making the key reads the whole recording. Without a key, or without a cache folder, neither
    // the cache nor the claim is used, and the analysis runs here.
    auto key = KeyOfRecording(s.recording, cancel);
    const bool cached = key && !s.cache_folder.empty();
    std::optional<CachedCues> found;
    if (cached) {
        found = ReadCachedCues(s.cache_folder, *key, kRecitationRowCount);
        // The loop waits while another copy holds the claim, rereading the cache after each pause.
        // It ends when a result appears, when this copy gets the claim (its own, or a stale one
        // taken over), or when cancel is set.
        while (!found && !cancel && !ClaimAnalysis(s.cache_folder, *key)) {
            Pause(cancel);
            found = ReadCachedCues(s.cache_folder, *key, kRecitationRowCount);
        }
    }
    // When cancelled, this returns whatever the cache gave, possibly nothing, without analysing.
    if (found || cancel) return found;
    auto aligned = analyser.align(s.recording, cancel);
    if (aligned) {
        found = CachedCues{CuesFromAlignment(*aligned), aligned->confidence};
        if (cached && !cancel && !WriteCachedCues(s.cache_folder, *key, *found))
            notes.push_back(s.cache_folder + ": the analysis could not be kept for the next start");
    } else {
        notes.push_back(s.recording + ": " + aligned.error().message);
    }
    // The claim is released only after the write. A waiting copy therefore finds the file on its
    // next read instead of claiming and analysing again. After a failed analysis, releasing lets
    // another copy try.
    if (cached) ReleaseAnalysis(s.cache_folder, *key);
    return found;
}

}  // namespace

const char* OriginName(CueOrigin origin) {
    switch (origin) {
        case CueOrigin::Stored: return "stored";
        case CueOrigin::Lrc: return "lrc";
        case CueOrigin::Analysis: return "analysis";
        case CueOrigin::Scaled: return "scaled";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

CueSet FindCues(const CueSearch& s, RecordingAnalyser& analyser, const std::atomic<bool>& cancel,
                const std::function<void(const CueSet&)>& publish) {
    std::vector<std::string> notes;
    // The length comes first: the timing file is checked against it, and it decides every later
    // branch.
    auto length = analyser.seconds(s.recording, cancel);
    if (auto lrc = TimingFile(s, length ? *length : -1.0, notes))
        return Set(std::move(*lrc), CueOrigin::Lrc, 1.0, notes);
    // Without a length, nothing can be scaled or compared, so the stored cues are used unchanged,
    // along with the reason.
    if (!length) {
        notes.push_back(s.recording + ": " + length.error().message);
        return Set(StoredCues(), CueOrigin::Stored, 1.0, notes);
    }
    if (std::abs(*length - kStoredRecordingSeconds) <= kStoredRecordingTolerance)
        return Set(StoredCues(), CueOrigin::Stored, 1.0, notes);
    // Something to show at once while the recording is listened to.
    CueSet scaled = Set(Scaled(*length), CueOrigin::Scaled, 0.0, notes);
    publish(scaled);
    if (*length > analysis::kMaxAnalysedSeconds) {
        notes.push_back(s.recording + ": too long to analyse; the stored cues are stretched to its length");
        return Set(std::move(scaled.seconds), CueOrigin::Scaled, 0.0, notes);
    }
    std::optional<CachedCues> found = AnalysedCues(s, analyser, cancel, notes);
    // A failed or cancelled analysis ends with the stretched cues at confidence 0.
    if (!found) return Set(std::move(scaled.seconds), CueOrigin::Scaled, 0.0, notes);
    if (found->confidence < analysis::kLowConfidence) {
        char line[160];
        std::snprintf(line, sizeof line,
                      ": the analysis is unsure (confidence %.2f); the stored cues are stretched to its length",
                      found->confidence);
        notes.push_back(s.recording + line);
        // The low confidence is kept with the stretched cues, so the trace shows why they were
        // used.
        return Set(std::move(scaled.seconds), CueOrigin::Scaled, found->confidence, notes);
    }
    return Set(std::move(found->seconds), CueOrigin::Analysis, found->confidence, notes);
}

CueFinder::CueFinder(CueSearch search, std::unique_ptr<RecordingAnalyser> analyser) : analyser_(std::move(analyser)) {
    // thread_ is declared last, so every member it uses is constructed before the thread starts.
    thread_ = std::thread([this, search = std::move(search)] {
        core::lower_current_thread_priority();
        auto keep = [this](const CueSet& set) {
            std::lock_guard lock(mutex_);
            // A set not yet taken is replaced, but what it had to say is not lost.
            std::vector<std::string> notes = latest_ ? std::move(latest_->notes) : std::vector<std::string>{};
            latest_ = set;
            latest_->notes.insert(latest_->notes.begin(), notes.begin(), notes.end());
        };
        CueSet last = FindCues(search, *analyser_, cancel_, keep);
        // After cancellation the last set is dropped, since nobody will take it.
        if (!cancel_) keep(last);
    });
}

CueFinder::~CueFinder() {
    // cancel_ is set before the join, so the search stops at its next check instead of running to
    // the end. The join must finish before the members the thread uses are destroyed.
    cancel_ = true;
    wait();
}

void CueFinder::wait() {
    if (thread_.joinable()) thread_.join();
}

std::optional<CueSet> CueFinder::take() {
    std::lock_guard lock(mutex_);
    std::optional<CueSet> set = std::move(latest_);
    // A moved-from optional stays engaged, so it is reset to let the next take() see nothing new.
    latest_.reset();
    return set;
}

}  // namespace tavrin::saver
