#pragma once
// The loudness of the voice, hop by hop: a band-pass over the speech band
// (so that rumble, hum and hiss weigh little) and the mean power of each
// 10 ms hop in dB; beside it the power in three formant bands (VowelBands).
// Fed with mono samples in pieces of any size.
#include <span>
#include <vector>

#include "tavrin/analysis/recording.h"

namespace tavrin::analysis {

// A second-order section (RBJ biquad), direct form I.
class Biquad final {
public:
    static Biquad high_pass(double rate, double corner_hz);
    static Biquad low_pass(double rate, double corner_hz);
    // Unit gain at the geometric centre of [lo_hz, hi_hz].
    static Biquad band_pass(double rate, double lo_hz, double hi_hz);
    float step(float x);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class SpeechBandMeter final {
public:
    explicit SpeechBandMeter(long sample_rate);

    // Adds samples (full scale +-1); completed hops go to the envelope's
    // level_db and vowel_bands.
    void add(std::span<const float> samples, Envelope& out);

    // The last, partial hop (if it holds anything), then resets nothing.
    void finish(Envelope& out);

    static constexpr double kHopSeconds = 0.01;
    static constexpr float kSilenceDb = -100.0f;

private:
    void close_hop(Envelope& out);

    long rate_;
    Biquad high_;
    Biquad low_;
    Biquad low2_;
    Biquad formant_[3][2];  // the low, mid and high VowelBands, two sections each
    double formant_power_[3] = {};
    long long samples_seen_ = 0;
    long long hop_end_ = 0;  // sample index at which the current hop ends
    long long hops_ = 0;
    double power_ = 0.0;
    long in_hop_ = 0;
};

}  // namespace tavrin::analysis
