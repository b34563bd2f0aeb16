#include "synthetic.h"

#include <algorithm>
#include <cmath>

namespace tavrin::analysis::testing {

double Dice::uniform(double lo, double hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return lo + (hi - lo) * (static_cast<double>(state_) / 4294967296.0);
}

// A vowel's three formant bands by its loudness: a strong in the middle
// band, i in the low and high ones, u in the low one alone; the spread
// a voice has from syllable to syllable.
void EnvelopeBuilder::hop(float db, char vowel) {
    levels_.push_back(db);
    const auto near = [&](float offset) { return db + offset + static_cast<float>(dice_.uniform(-3.0, 3.0)); };
    switch (vowel) {
        case 'a': bands_.push_back({near(-6.0f), near(0.0f), near(-14.0f)}); break;
        case 'i': bands_.push_back({near(0.0f), near(-12.0f), near(-4.0f)}); break;
        case 'u': bands_.push_back({near(0.0f), near(-10.0f), near(-22.0f)}); break;
        default: bands_.push_back({db - 6.0f, db - 6.0f, db - 6.0f});
    }
}

void EnvelopeBuilder::speech(double seconds, float level_db, int syllables, std::string_view vowels) {
    voiced_ = voiced_ || !vowels.empty();
    if (syllables <= 0) syllables = std::max(1, static_cast<int>(std::lround(seconds / kSyllableSeconds)));
    const double start = now(), each = seconds / syllables;
    // Syllables rise from their valleys by up to 12 dB, less where speech
    // stands only a little above the floor, so valleys stay clear of it.
    const double depth = std::min(12.0, 0.4 * static_cast<double>(level_db - floor_db_));
    for (int done = 0; done < syllables;) {
        const int word = std::min(syllables - done, 2 + static_cast<int>(dice_.uniform(0.0, 3.0)));
        const float word_db = level_db + static_cast<float>(dice_.uniform(-3.0, 3.0));
        const double word_end = start + (done + word) * each;
        // A gap after each word but the last, as its last syllable falls:
        // near the floor, but far too short for a pause.
        const double gap_from =
            done + word < syllables && !together_ ? word_end - std::min(0.08, 0.3 * each) : word_end;
        while (now() < word_end - 0.005) {
            if (now() >= gap_from - 0.005) {
                hop(floor_db_ + 4.0f);
                continue;
            }
            // Each syllable rises from the valley to its vowel and falls back;
            // speech after a pause starts with the rise under way, as a
            // consonant's onset does.
            const double phase = std::fmod((now() - start) / each + 0.2, 1.0);
            const double shape = depth * (1.0 - std::sin(3.14159265358979 * phase));
            const auto syllable = static_cast<std::size_t>((now() - start) / each + 0.2);
            hop(word_db - static_cast<float>(shape + dice_.uniform(-2.0, 2.0)),
                syllable < vowels.size() ? vowels[syllable] : 0);
        }
        done += word;
    }
    last_speech_db_ = level_db;
}

void EnvelopeBuilder::note(double seconds, float level_db) {
    const double end = now() + seconds;
    while (now() < end - 0.005) hop(level_db + static_cast<float>(dice_.uniform(-0.5, 0.5)));
    last_speech_db_ = level_db;
}

void EnvelopeBuilder::silence(double seconds) {
    const double start = now();
    while (now() < start + seconds - 0.005) {
        float db = floor_db_ + static_cast<float>(dice_.uniform(-2.0, 2.0));
        if (decay_ > 0.0) db = std::max(db, last_speech_db_ - 6.0f - static_cast<float>(decay_ * (now() - start)));
        hop(db);
    }
}

Envelope EnvelopeBuilder::take() {
    Envelope e;
    e.hop_seconds = 0.01;
    e.level_db = std::move(levels_);
    if (voiced_) e.vowel_bands = std::move(bands_);
    e.seconds = static_cast<double>(e.level_db.size()) * 0.01;
    return e;
}

Recitation recite(const RecitationPlan& plan) {
    Recitation r;
    r.units = plan.units;
    EnvelopeBuilder b(plan.floor_db, plan.seed);
    b.reverb_decay_db_per_second(plan.reverb_db_per_second);
    Dice dice(plan.seed + 7);
    b.silence(plan.lead_seconds);
    bool first = true;
    for (std::size_t i = 0; i < plan.units.size(); ++i) {
        if (!plan.present.empty() && !plan.present[i]) {
            r.starts.push_back(-1.0);
            continue;
        }
        const bool joined = std::find(plan.joined.begin(), plan.joined.end(), static_cast<int>(i)) != plan.joined.end();
        const bool short_gap =
            std::find(plan.short_gap.begin(), plan.short_gap.end(), static_cast<int>(i)) != plan.short_gap.end();
        if (!first && !joined)
            b.silence(short_gap ? plan.short_gap_seconds : plan.gap_seconds * dice.uniform(0.6, 1.4));
        first = false;
        r.starts.push_back(b.now());
        double speech =
            plan.units[i].letters * plan.seconds_per_letter * dice.uniform(1.0 - plan.spread, 1.0 + plan.spread);
        const bool long_pause = std::find(plan.long_pause_inside.begin(), plan.long_pause_inside.end(),
                                          static_cast<int>(i)) != plan.long_pause_inside.end();
        // The unit's syllables shared among the pieces its pauses cut it into.
        int syllables = plan.units[i].syllable_weight();
        const std::string_view marks = plan.vowels_heard ? plan.units[i].vowel_marks : std::string_view{};
        std::size_t said = 0;  // marks sounded so far
        const auto vowels_of = [&](int count) {
            const std::string_view v = marks.substr(std::min(said, marks.size()), static_cast<std::size_t>(count));
            said += static_cast<std::size_t>(count);
            return v;
        };
        const auto piece_of = [&](double piece) {
            const int share = std::min(syllables, static_cast<int>(std::lround(syllables * piece / speech)));
            b.speech(piece, -18.0f, std::max(1, share), vowels_of(std::max(1, share)));
            syllables -= share;
            speech -= piece;
        };
        if (long_pause) {
            piece_of(speech / 2.0);
            b.silence(20.0);
        }
        while (plan.breath_every_seconds > 0.0 && speech > plan.breath_every_seconds * 1.5) {
            piece_of(plan.breath_every_seconds * dice.uniform(0.7, 1.3));
            b.silence(plan.breath_seconds * dice.uniform(0.6, 1.4));
        }
        b.speech(speech, -18.0f, std::max(1, syllables), vowels_of(std::max(1, syllables)));
    }
    b.silence(2.0);
    r.envelope = b.take();
    return r;
}

std::vector<Unit> sura_like_units() {
    // About three vowels to every five letters, as in the sura's text.
    Dice dice(42);
    Dice marks(43);
    const auto unit = [&](int letters, bool optional) {
        Unit u{letters, optional, (letters * 3 + 2) / 5, {}};
        for (int k = 0; k < u.vowels; ++k) {
            const double v = marks.uniform(0.0, 1.0);
            u.vowel_marks.push_back(v < 0.5 ? 'a' : v < 0.8 ? 'i' : 'u');
        }
        return u;
    };
    std::vector<Unit> units{unit(24, true), unit(19, true)};
    for (int verse = 0; verse < 52; ++verse) {
        const double u = dice.uniform(0.0, 1.0);
        units.push_back(unit(static_cast<int>(20 + 280 * u * u), false));
    }
    units.push_back(unit(13, true));
    return units;
}

}  // namespace tavrin::analysis::testing
