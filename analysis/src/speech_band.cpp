/*
 * Each sample goes through a 150 Hz high-pass and two 4 kHz low-pass sections, and its squared
 * output is summed per hop. The raw sample also feeds FormantBands, which averages neighbouring
 * samples down and filters three formant bands at reduced rates. SpeechBandMeter::add closes a hop
 * when the running sample count reaches hop_end_, pushing one level_db and one vowel_bands entry
 * together so the two vectors stay the same length. finish closes a trailing partial hop.
 */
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
    // The corner is capped at 0.45 of the rate so w0 stays below Nyquist: at 8000 Hz a 4000 Hz
    // corner becomes 3600 Hz.
    const double w0 = 2.0 * std::numbers::pi * std::min(corner_hz, rate * 0.45) / rate;
    const double q = 1.0 / std::numbers::sqrt2;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double cosw = std::cos(w0);
    const double a0 = 1.0 + alpha;
    const double side = high ? (1.0 + cosw) / 2.0 : (1.0 - cosw) / 2.0;
    const double mid = high ? -(1.0 + cosw) : (1.0 - cosw);
    return {side / a0, mid / a0, side / a0, -2.0 * cosw / a0, (1.0 - alpha) / a0};
}

// The power of a hop in dB: a full-scale sine is 0 dB, anything quieter than
// the floor is the floor.
float hop_db(double mean_power) {
    // A full-scale sine has mean power 0.5, so doubling gives 1 and 0 dB; the 1e-12 keeps log10
    // finite on pure silence, where -120 dB is then raised to the floor.
    return std::max(SpeechBandMeter::kSilenceDb, static_cast<float>(10.0 * std::log10(2.0 * mean_power + 1e-12)));
}

}  // namespace

Biquad Biquad::high_pass(double rate, double corner_hz) {
    const Coefficients c = cookbook(rate, corner_hz, true);
    Biquad q;
    q.b0_ = c.b0, q.b1_ = c.b1, q.b2_ = c.b2, q.a1_ = c.a1, q.a2_ = c.a2;
    return q;
}

Biquad Biquad::band_pass(double rate, double lo_hz, double hi_hz) {
    const double centre = std::sqrt(lo_hz * hi_hz);
    const double w0 = 2.0 * std::numbers::pi * std::min(centre, rate * 0.45) / rate;
    // The denominator is Q, centre over bandwidth: 600–1000 Hz gives a centre near 774.6 Hz and Q
    // near 1.94.
    const double alpha = std::sin(w0) / (2.0 * centre / (hi_hz - lo_hz));
    const double a0 = 1.0 + alpha;
    Biquad q;
    q.b0_ = alpha / a0, q.b1_ = 0.0, q.b2_ = -alpha / a0;
    q.a1_ = -2.0 * std::cos(w0) / a0, q.a2_ = (1.0 - alpha) / a0;
    return q;
}

Biquad Biquad::low_pass(double rate, double corner_hz) {
    const Coefficients c = cookbook(rate, corner_hz, false);
    Biquad q;
    q.b0_ = c.b0, q.b1_ = c.b1, q.b2_ = c.b2, q.a1_ = c.a1, q.a2_ = c.a2;
    return q;
}

// At 22050 Hz the step is 2, so the high band runs at 11025 Hz and the low bands at 5512.5 Hz; at
// 8000 Hz both stay at 8000 and 4000 Hz.
FormantBands::FormantBands(long sample_rate) : step_(sample_rate >= 11000 ? 2 : 1) {
    const double high_rate = static_cast<double>(sample_rate) / step_;
    const double edges[3][2] = {{250.0, 600.0}, {600.0, 1000.0}, {1500.0, 2600.0}};
    for (int b = 0; b < 3; ++b) {
        const double rate = b == 2 ? high_rate : high_rate / 2.0;
        // The same section is placed twice, each copy keeping its own state, and measure runs them
        // in cascade.
        band_[b][0] = band_[b][1] = Biquad::band_pass(rate, edges[b][0], edges[b][1]);
    }
}

VowelBands FormantBands::close_hop() {
    float db[3];
    for (int b = 0; b < 3; ++b) {
        // A band that received no reduced sample this hop has mean 0 and so reports the silence
        // floor.
        const double mean = count_[b] > 0 ? power_[b] / static_cast<double>(count_[b]) : 0.0;
        db[b] = hop_db(mean);
        power_[b] = 0.0, count_[b] = 0;
    }
    return {db[0], db[1], db[2]};
}

SpeechBandMeter::SpeechBandMeter(long sample_rate)
    : rate_(sample_rate), high_(Biquad::high_pass(static_cast<double>(sample_rate), 150.0)),
      low_(Biquad::low_pass(static_cast<double>(sample_rate), 4000.0)),
      low2_(Biquad::low_pass(static_cast<double>(sample_rate), 4000.0)), formants_(sample_rate) {
    // The first hop ends at rate/100 samples, 110 at 11025 Hz.
    hop_end_ = rate_ / 100;
}

void SpeechBandMeter::add(std::span<const float> samples, Envelope& out) {
    for (const float s : samples) {
        const double y = low2_.step(low_.step(high_.step(s)));
        power_ += y * y;
        formants_.add(s);
        ++in_hop_;
        if (++samples_seen_ == hop_end_) close_hop(out);
    }
}

void SpeechBandMeter::finish(Envelope& out) {
    if (in_hop_ > 0) close_hop(out);
}

void SpeechBandMeter::close_hop(Envelope& out) {
    const double n = in_hop_ > 0 ? static_cast<double>(in_hop_) : 1.0;
    out.level_db.push_back(hop_db(power_ / n));
    out.vowel_bands.push_back(formants_.close_hop());
    ++hops_;
    // Hop edges at whole samples nearest k * 10 ms, so that hops stay exactly
    // 10 ms apart on average whatever the rate.
    hop_end_ = (hops_ + 1) * rate_ / 100;
    power_ = 0.0;
    in_hop_ = 0;
}

}  // namespace tavrin::analysis
