#pragma once
// Where the cue times come from. In this order: a timing file (LRC) beside
// the recording; the stored cues, for the recording they belong to; the
// analysis of the recording, kept in the user's cache; and, while that
// first analysis runs or when it is unsure, the stored cues scaled to the
// recording's length. The search runs on a thread of its own at low
// priority, so that nothing it reads or works out holds up the window.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recitation/script_units.h"
#include "tavrin/analysis/recording.h"
#include "tavrin/core/expected.h"

namespace tavrin::saver {

enum class CueOrigin { Stored, Lrc, Analysis, Scaled };
const char* OriginName(CueOrigin origin);

struct CueSet {
    std::vector<double> seconds;  // one per script row
    CueOrigin origin = CueOrigin::Stored;
    double confidence = 1.0;
    std::vector<std::string> notes;  // one line each, for stderr and the trace
};

// What the search needs to know of a recording: its length, and the start
// of each script unit in it.
class RecordingAnalyser {
public:
    virtual ~RecordingAnalyser() = default;
    virtual Expected<double> seconds(const std::string& path, const std::atomic<bool>& cancel) = 0;
    virtual Expected<analysis::Alignment> align(const std::string& path, const std::atomic<bool>& cancel) = 0;
};
// The analyser that decodes and listens to the recording itself, a
// recording of the whole sura unless told otherwise.
std::unique_ptr<RecordingAnalyser> MakeRecordingAnalyser(VerseRange verses = {});

struct CueSearch {
    std::string recording;
    std::string lrc;
    std::string cache_folder;  // empty: no cache
};

// Runs the whole search and returns where it ended; every better set on
// the way (the scaled cues before the analysis, say) goes to `publish` too.
CueSet FindCues(const CueSearch& search, RecordingAnalyser& analyser, const std::atomic<bool>& cancel,
                const std::function<void(const CueSet&)>& publish);

// The search on its own thread. Destroying it stops the search at its next
// check, so that a screen saver told to end ends as quickly as without it.
class CueFinder final {
public:
    CueFinder(CueSearch search, std::unique_ptr<RecordingAnalyser> analyser);
    ~CueFinder();
    CueFinder(const CueFinder&) = delete;
    CueFinder& operator=(const CueFinder&) = delete;

    // The newest set found since the last call, if any.
    std::optional<CueSet> take();
    // Waits until the search has ended (for tests and the command line).
    void wait();

private:
    std::unique_ptr<RecordingAnalyser> analyser_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::optional<CueSet> latest_;
    std::thread thread_;
};

}  // namespace tavrin::saver
