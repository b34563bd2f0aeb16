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
    // Inline: it runs a few times for every decoded sample.
    float step(float x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x;
        y2_ = y1_, y1_ = y;
        return static_cast<float>(y);
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The power in the three VowelBands since the last hop. Filtering is most
// of what the bands cost, so each is measured at the lowest rate that
// holds it, on averages of neighbouring samples: the high band (up to
// 2.6 kHz) at half the decoded rate when that is 11 kHz or more, the two
// low bands (up to 1 kHz) at half that again.
class FormantBands final {
public:
    explicit FormantBands(long sample_rate);
    void add(float sample) {
        sum_ += sample;
        if (++summed_ < step_) return;
        const float x = sum_ / static_cast<float>(step_);
        sum_ = 0.0f, summed_ = 0;
        measure(2, x);
        low_sum_ += x;
        if (++low_summed_ < 2) return;
        const float y = 0.5f * low_sum_;
        low_sum_ = 0.0f, low_summed_ = 0;
        measure(0, y);
        measure(1, y);
    }
    VowelBands close_hop();

private:
    void measure(int band, float x) {
        const double y = band_[band][1].step(band_[band][0].step(x));
        power_[band] += y * y;
        ++count_[band];
    }
    int step_;
    float sum_ = 0.0f, low_sum_ = 0.0f;
    int summed_ = 0, low_summed_ = 0;
    Biquad band_[3][2];  // the low, mid and high band, two sections each
    double power_[3] = {};
    long count_[3] = {};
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
    FormantBands formants_;
    long long samples_seen_ = 0;
    long long hop_end_ = 0;  // sample index at which the current hop ends
    long long hops_ = 0;
    double power_ = 0.0;
    long in_hop_ = 0;
};

}  // namespace tavrin::analysis
