#pragma once
// The per-user cache of analysed recordings: the cue times found for a
// recording, filed under a key made from its content, so that only the
// first start with a new recording pays for the analysis. This is the one
// thing the screen saver writes.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::saver {

struct CachedCues {
    std::vector<double> seconds;  // one per script row
    double confidence = 0.0;
};

// What names a recording's content: a hash of every byte, and the size.
struct RecordingKey {
    std::uint64_t hash = 0;
    std::uint64_t size = 0;
    std::string file_name() const;  // "<hash><size>.cues" in hex
};

// Reads the whole file; nothing when it cannot be read or `cancel` is set.
std::optional<RecordingKey> KeyOfRecording(const std::string& path, const std::atomic<bool>& cancel);

// Nothing for a missing file, and for one that is damaged, written by
// another version of the analysis, or for another recording: such a file is
// then written anew.
std::optional<CachedCues> ReadCachedCues(const std::string& folder, const RecordingKey& key, int rows);

// Writes a whole new file and puts it in place in one step, so that two
// copies writing at once leave one whole file. False on failure.
bool WriteCachedCues(const std::string& folder, const RecordingKey& key, const CachedCues& cues);

// One copy analyses a recording, the others wait for its result: a host
// with several screens starts a copy for each at the same moment. A claim
// is a file beside the result; one older than kStaleClaimSeconds is taken
// to belong to a copy that died and is taken over.
inline constexpr double kStaleClaimSeconds = 600;
bool ClaimAnalysis(const std::string& folder, const RecordingKey& key);
void ReleaseAnalysis(const std::string& folder, const RecordingKey& key);

}  // namespace tavrin::saver
