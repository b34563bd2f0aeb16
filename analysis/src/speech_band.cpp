#include "speech_band.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrin::analysis {

namespace {

struct Coefficients {
    double b0, b1, b2, a1, a2;
};

// Butterworth-like sections (Q = 1/sqrt 2) from the audio EQ cookbook.
Coefficients cookbook(double rate, double corner_hz, bool high) {
    const double w0 = 2.0 * std::numbers::pi * std::min(corner_hz, rate * 0.45) / rate;
    const double q = 1.0 / std::numbers::sqrt2;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double cosw = std::cos(w0);
    const double a0 = 1.0 + alpha;
    const double side = high ? (1.0 + cosw) / 2.0 : (1.0 - cosw) / 2.0;
    const double mid = high ? -(1.0 + cosw) : (1.0 - cosw);
    return {side / a0, mid / a0, side / a0, -2.0 * cosw / a0, (1.0 - alpha) / a0};
}

}  // namespace

Biquad Biquad::high_pass(double rate, double corner_hz) {
    const Coefficients c = cookbook(rate, corner_hz, true);
    Biquad q;
    q.b0_ = c.b0, q.b1_ = c.b1, q.b2_ = c.b2, q.a1_ = c.a1, q.a2_ = c.a2;
    return q;
}

Biquad Biquad::low_pass(double rate, double corner_hz) {
    const Coefficients c = cookbook(rate, corner_hz, false);
    Biquad q;
    q.b0_ = c.b0, q.b1_ = c.b1, q.b2_ = c.b2, q.a1_ = c.a1, q.a2_ = c.a2;
    return q;
}

float Biquad::step(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_, x1_ = x;
    y2_ = y1_, y1_ = y;
    return static_cast<float>(y);
}

SpeechBandMeter::SpeechBandMeter(long sample_rate)
    : rate_(sample_rate), high_(Biquad::high_pass(static_cast<double>(sample_rate), 150.0)),
      low_(Biquad::low_pass(static_cast<double>(sample_rate), 4000.0)),
      low2_(Biquad::low_pass(static_cast<double>(sample_rate), 4000.0)) {
    hop_end_ = rate_ / 100;
}

void SpeechBandMeter::add(std::span<const float> samples, std::vector<float>& levels_db) {
    for (const float s : samples) {
        const double y = low2_.step(low_.step(high_.step(s)));
        power_ += y * y;
        ++in_hop_;
        if (++samples_seen_ == hop_end_) close_hop(levels_db);
    }
}

void SpeechBandMeter::finish(std::vector<float>& levels_db) {
    if (in_hop_ > 0) close_hop(levels_db);
}

void SpeechBandMeter::close_hop(std::vector<float>& levels_db) {
    const double mean = in_hop_ > 0 ? power_ / static_cast<double>(in_hop_) : 0.0;
    // Full-scale sine = 0 dB; anything quieter than the floor is the floor.
    const double db = 10.0 * std::log10(2.0 * mean + 1e-12);
    levels_db.push_back(std::max(kSilenceDb, static_cast<float>(db)));
    ++hops_;
    // Hop edges at whole samples nearest k * 10 ms, so that hops stay exactly
    // 10 ms apart on average whatever the rate.
    hop_end_ = (hops_ + 1) * rate_ / 100;
    power_ = 0.0;
    in_hop_ = 0;
}

}  // namespace tavrin::analysis
