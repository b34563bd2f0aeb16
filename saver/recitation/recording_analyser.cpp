// The analyser that listens to the recording itself.
#include "recitation/cue_finder.h"
#include "recitation/script_units.h"

namespace tavrin::saver {

namespace {

// seconds asks analysis::recording_seconds. align reads the recording's loudness envelope, finds
// its pauses, and aligns the script units of verses_ to them.
class ListeningAnalyser final : public RecordingAnalyser {
public:
    explicit ListeningAnalyser(VerseRange verses) : verses_(verses) {}

    Expected<double> seconds(const std::string& path, const std::atomic<bool>& cancel) override {
        return analysis::recording_seconds(path, cancel);
    }
    Expected<analysis::Alignment> align(const std::string& path, const std::atomic<bool>& cancel) override {
        auto envelope = analysis::read_envelope(path, cancel);
        // A failed read returns its error before any pause is searched for.
        if (!envelope) return envelope.error();
        auto pauses = analysis::find_pauses(*envelope);
        // The units come from the range given at construction, so a part recording is aligned
        // against only its own rows.
        auto units = ScriptUnits(verses_);
        return analysis::align_units(*envelope, pauses, units);
    }

private:
    VerseRange verses_;
};

}  // namespace

std::unique_ptr<RecordingAnalyser> MakeRecordingAnalyser(VerseRange verses) {
    return std::make_unique<ListeningAnalyser>(verses);
}

}  // namespace tavrin::saver
