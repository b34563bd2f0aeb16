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

void EnvelopeBuilder::hop(float db) { levels_.push_back(db); }

void EnvelopeBuilder::speech(double seconds, float level_db) {
    const double end = now() + seconds;
    while (now() < end - 0.005) {
        const double word_end = std::min(end, now() + dice_.uniform(0.25, 0.7));
        const float word_db = level_db + static_cast<float>(dice_.uniform(-3.0, 3.0));
        while (now() < word_end - 0.005) hop(word_db + static_cast<float>(dice_.uniform(-2.0, 2.0)));
        // A gap between words: near the floor, but far too short for a pause.
        for (int i = 0; i < 8 && now() < end - 0.005; ++i) hop(floor_db_ + 4.0f);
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
        if (long_pause) {
            b.speech(speech / 2.0);
            b.silence(20.0);
            speech /= 2.0;
        }
        while (plan.breath_every_seconds > 0.0 && speech > plan.breath_every_seconds * 1.5) {
            const double piece = plan.breath_every_seconds * dice.uniform(0.7, 1.3);
            b.speech(piece);
            b.silence(plan.breath_seconds * dice.uniform(0.6, 1.4));
            speech -= piece;
        }
        b.speech(speech);
    }
    b.silence(2.0);
    r.envelope = b.take();
    return r;
}

std::vector<Unit> sura_like_units() {
    std::vector<Unit> units{{24, true}, {19, true}};
    Dice dice(42);
    for (int verse = 0; verse < 52; ++verse) {
        const double u = dice.uniform(0.0, 1.0);
        units.push_back({static_cast<int>(20 + 280 * u * u), false});
    }
    units.push_back({13, true});
    return units;
}

}  // namespace tavrin::analysis::testing
