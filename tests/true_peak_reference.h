// Programmes for the true-peak accuracy test, generated in code, and the
// reference they are held against: a 32x band-limited reconstruction by a
// long Kaiser-windowed sinc (256 taps, beta 12, cut off at half the rate).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace truepeakreference {

// A 64-bit linear congruential generator that wraps modulo 2^64, so one seed gives the same
// sequence on every platform. Each draw moves the state on: adding, removing or reordering a draw
// in a generator below changes every later sample.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    uint32_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // The high half is returned because the low bits of such a generator repeat with short
        // periods.
        return static_cast<uint32_t>(s >> 32);
    }
    // The half step keeps zero out: the smallest result is 0.5 / 2^32, about 1.2e-10, so the
    // logarithm in gaussian() stays finite.
    double uniform() { return (static_cast<double>(next()) + 0.5) / 4294967296.0; }  // (0,1)
    double symmetric() { return 2.0 * uniform() - 1.0; }
    // Box-Muller, cosine half only: two uniform draws make one value of unit variance, at most
    // about 6.8 in magnitude.
    double gaussian() {
        double u = uniform(), v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }
};

// Pink noise (Paul Kellet's refined filter of white noise).
struct Pink {
    // Filter memory of one channel; sharing it between channels would mix their histories.
    double b[7] = {};
    double step(double w) {
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        const double y = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        // Set after y is summed, so this term reaches the output one sample late.
        b[6] = w * 0.115926;
        return y * 0.11;
    }
};

// Both channels need the same length: fadeEnds() takes the size from l and indexes r with it.
struct Stereo {
    std::vector<double> l, r;
};

// Largest sample magnitude over both channels, not the peak between samples; empty channels give
// 0.
inline double peakOf(const Stereo& s) {
    double m = 0;
    for (double x : s.l) m = std::max(m, std::fabs(x));
    for (double x : s.r) m = std::max(m, std::fabs(x));
    return m;
}

// Music-like material at 120 bpm: kick, snare, hats (noise with zeros at DC
// and at half the rate), a bass line and a chord with harmonics up to
// 16 kHz, over a pink bed.
inline Stereo musicLike(double rate, double seconds, uint64_t seed) {
    const size_t n = static_cast<size_t>(rate * seconds);
    Stereo s{std::vector<double>(n), std::vector<double>(n)};
    Rng rng(seed);
    Pink pinkL, pinkR;
    const double kTwoPi = 6.283185307179586;
    const double beat = 0.5;  // 120 bpm
    double hpL = 0, hpR = 0, prevL[2] = {0, 0}, prevR[2] = {0, 0};
    const double chord[4] = {220.0, 277.18, 329.63, 440.0};
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double inBeat = std::fmod(t, beat);
        // The phase is the integral of a falling frequency, 50 + 40 * exp(-30 t) Hz, so each hit
        // sweeps smoothly from 90 Hz towards 50 Hz.
        const double kick =
            std::sin(kTwoPi * (50.0 * inBeat + 40.0 * (1 - std::exp(-inBeat * 30)) / 30)) *
            std::exp(-inBeat * 8.0);
        // Shifted by one beat, so the time restarts at 0.5 s, 1.5 s and so on: the second and
        // fourth beats.
        const double snareT = std::fmod(t + beat, 2 * beat);
        const double snare = (rng.gaussian() * 0.5 + 0.5 * std::sin(kTwoPi * 190 * snareT)) *
                             std::exp(-snareT * 18.0);
        const double hatT = std::fmod(t, beat / 2);
        // high-passed noise for the hats (first difference)
        const double wl = rng.gaussian(), wr = rng.gaussian();
        // Subtracts the value two samples back: a constant 1, 1, 1 gives 0, and so does 1, -1, 1.
        // The history must be shifted after this, older slot first.
        hpL = wl - prevL[1];
        prevL[1] = prevL[0];
        prevL[0] = wl;
        hpR = wr - prevR[1];
        prevR[1] = prevR[0];
        prevR[0] = wr;
        const double hatEnv = std::exp(-hatT * 60.0) * 0.35;
        const double bassF = (std::fmod(t, 4 * beat) < 2 * beat) ? 55.0 : 73.42;
        double bass = 0;
        for (int h = 1; h <= 8; ++h) bass += std::sin(kTwoPi * bassF * h * t) / h;
        // The 440 Hz note stops at harmonic 36 (15840 Hz), while the 220 Hz note reaches the limit
        // of 40 (8800 Hz). The limit ignores the rate, so rates below about 32 kHz would alias.
        double pad = 0;
        for (double f : chord)
            for (int h = 1; h * f < 16000.0 && h <= 40; ++h)
                pad += std::sin(kTwoPi * f * h * t + h * 0.7) / (h * h * 0.5 + 0.5 * h);
        const double bedL = pinkL.step(rng.gaussian()), bedR = pinkR.step(rng.gaussian());
        const double common = 0.9 * kick + 0.25 * bass + 0.08 * pad;
        s.l[i] = common + 0.5 * snare + hatEnv * hpL + 0.3 * bedL;
        s.r[i] = common + 0.45 * snare + hatEnv * hpR + 0.3 * bedR;
    }
    return s;
}

// The gain is a linear factor, not decibels.
inline void scale(Stereo& s, double g) {
    for (double& x : s.l) x *= g;
    for (double& x : s.r) x *= g;
}

// The ceiling must not be negative, or the bounds given to std::clamp are reversed, which is
// undefined. Only samples are limited; the waveform between them can still rise above the ceiling.
inline void hardClip(Stereo& s, double ceiling) {
    for (double& x : s.l) x = std::clamp(x, -ceiling, ceiling);
    for (double& x : s.r) x = std::clamp(x, -ceiling, ceiling);
}

inline void to16Bit(Stereo& s) {
    auto q = [](double x) {
        double v = std::nearbyint(x * 32768.0);
        // Positive full scale has no 16-bit code: 1.0 becomes 32767 / 32768, while -1.0 is kept
        // exactly.
        v = std::clamp(v, -32768.0, 32767.0);
        return v / 32768.0;
    };
    for (double& x : s.l) x = q(x);
    for (double& x : s.r) x = q(x);
}

// Rounds to single precision but stays in double, so the reference reads the very values a float
// buffer would hold.
inline void toFloat(Stereo& s) {
    for (double& x : s.l) x = static_cast<float>(x);
    for (double& x : s.r) x = static_cast<float>(x);
}

inline Stereo pinkNoise(double rate, double seconds, uint64_t seed) {
    const size_t n = static_cast<size_t>(rate * seconds);
    Stereo s{std::vector<double>(n), std::vector<double>(n)};
    Rng rng(seed);
    Pink a, b;
    for (size_t i = 0; i < n; ++i) {
        s.l[i] = a.step(rng.gaussian());
        s.r[i] = b.step(rng.gaussian());
    }
    return s;
}

// Unit variance, not unit peak: many samples exceed 1.0 until the programme is scaled.
inline Stereo whiteNoise(double rate, double seconds, uint64_t seed) {
    const size_t n = static_cast<size_t>(rate * seconds);
    Stereo s{std::vector<double>(n), std::vector<double>(n)};
    Rng rng(seed);
    for (size_t i = 0; i < n; ++i) {
        s.l[i] = rng.gaussian();
        s.r[i] = rng.gaussian();
    }
    return s;
}

// Fades the first and last 20 ms in and out (raised cosine): the programmes
// start and end without a step.
inline void fadeEnds(Stereo& s, double rate) {
    const size_t n = s.l.size(), fade = static_cast<size_t>(rate * 0.02);
    // The first and last samples get a gain of 0. If the signal is shorter than two fades, they
    // overlap and both gains apply.
    for (size_t i = 0; i < fade && i < n; ++i) {
        const double g = 0.5 - 0.5 * std::cos(3.141592653589793 * static_cast<double>(i) /
                                              static_cast<double>(fade));
        s.l[i] *= g;
        s.r[i] *= g;
        s.l[n - 1 - i] *= g;
        s.r[n - 1 - i] *= g;
    }
}

// Sine with a 20 ms raised-cosine fade in and out (no step to smear).
inline Stereo sineTone(double rate, double freq, double amp, double phase, double seconds) {
    const size_t n = static_cast<size_t>(rate * seconds);
    Stereo s{std::vector<double>(n), std::vector<double>(n)};
    const size_t fade = static_cast<size_t>(rate * 0.02);
    for (size_t i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < fade) g = 0.5 - 0.5 * std::cos(3.141592653589793 * i / fade);
        if (n - 1 - i < fade) g = 0.5 - 0.5 * std::cos(3.141592653589793 * (n - 1 - i) / fade);
        // The phase sets where samples fall on the wave: at a quarter of the rate with a phase of
        // pi/4, every unfaded sample is 0.707 of amp, 3 dB below the true crest.
        s.l[i] = s.r[i] = g * amp * std::sin(6.283185307179586 * freq * i / rate + phase);
    }
    return s;
}

// Power series of the modified Bessel function, each term made from the last. Terms shrink once k
// passes x / 2; the loop ends when they no longer change a double.
inline double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-20 * sum) break;
    }
    return sum;
}

inline double kaiserSinc(double u, double halfWidth, double beta, double cutoff = 0.5) {
    // Also keeps the square root below from a negative argument.
    if (std::fabs(u) >= halfWidth) return 0.0;
    const double r = u / halfWidth;
    const double w = besselI0(beta * std::sqrt(1.0 - r * r)) / besselI0(beta);
    const double a = 2.0 * cutoff * u;
    const double sinc =
        std::fabs(a) < 1e-12 ? 1.0 : std::sin(3.141592653589793 * a) / (3.141592653589793 * a);
    return 2.0 * cutoff * sinc * w;
}

// 32x band-limited reference.
struct Reference {
    int halfWidth;
    double beta;
    int phases;
    std::vector<double>
        taps;  // [phase][2H]: tap j multiplies x[n - H + 1 + j] for the point n + phase/P
    Reference(int h, double b, int p)
        : halfWidth(h), beta(b), phases(p), taps(static_cast<size_t>(p) * 2 * h) {
        for (int ph = 0; ph < p; ++ph)
            for (int j = 0; j < 2 * h; ++j) {
                const double t = static_cast<double>(ph) / p;
                // For h = 2 the offsets are -1, 0, 1, 2. At phase 0 the tap at offset 0 is 1 and
                // the rest vanish within rounding, giving the sample itself.
                const double m = -h + 1 + j;  // sample offset from n
                taps[static_cast<size_t>(ph) * 2 * h + j] = kaiserSinc(t - m, h, b);
            }
    }
    double at(const std::vector<double>& x, long n, int ph) const {
        const double* t = &taps[static_cast<size_t>(ph) * 2 * halfWidth];
        double y = 0;
        const long lo = n - halfWidth + 1;
        for (int j = 0; j < 2 * halfWidth; ++j) {
            const long m = lo + j;
            // Samples outside the signal count as silence, so n may lie before the start or past
            // the end, and a step at either edge shows its overshoot. The phase must stay below
            // phases.
            if (m >= 0 && m < static_cast<long>(x.size())) y += t[j] * x[static_cast<size_t>(m)];
        }
        return y;
    }
};

// The reference true peak of one channel: a coarse 4x pass with a short
// reference, then 32x with the long one around every point within 1.5 dB.
inline double referencePeak(const std::vector<double>& x, const Reference& fine,
                            const Reference& coarse) {
    const long n = static_cast<long>(x.size());
    std::vector<double> c(static_cast<size_t>(n + 1) * 4);
    double cmax = 0;
    // Starting at -1 covers the interval before the first sample; i = n - 1 covers the one after
    // the last.
    for (long i = -1; i < n; ++i)
        for (int ph = 0; ph < 4; ++ph) {
            // Picks quarter-sample points, for example phases 0, 8, 16 and 24 of 32; coarse.phases
            // should be a multiple of 4.
            const double v = std::fabs(coarse.at(x, i, ph * coarse.phases / 4));
            c[static_cast<size_t>(i + 1) * 4 + ph] = v;
            cmax = std::max(cmax, v);
        }
    // About 0.84 of the coarse maximum. A quarter-sample grid can miss a crest by an eighth of a
    // sample, up to 0.7 dB for a tone near half the rate; the rest allows for the short filter's
    // error.
    const double margin = cmax * std::pow(10.0, -1.5 / 20.0);
    double best = 0;
    for (long i = -1; i < n; ++i) {
        bool near = false;
        for (int ph = 0; ph < 4; ++ph)
            near = near || c[static_cast<size_t>(i + 1) * 4 + ph] >= margin;
        if (!near) continue;
        // Neighbouring intervals are searched too, as the crest may lie just across a sample; at()
        // accepts the indices beyond the ends.
        for (long j = i - 1; j <= i + 1; ++j)
            for (int ph = 0; ph < fine.phases; ++ph)
                best = std::max(best, std::fabs(fine.at(x, j, ph)));
    }
    // A linear magnitude; silent or empty input gives 0.
    return best;
}

}  // namespace truepeakreference
