// Writes the example programme that the README's main job scans: eight
// seconds of stereo music-like material made here from tones and noise
// bursts at changing levels, with a loud passage whose peaks go over -1 dBTP.
//
//   make-example-programme examples/example-programme.flac
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 8.0;
constexpr double kTwoPi = 6.283185307179586;

double decibels(double db) {
    return std::pow(10.0, db / 20.0);
}

// A deterministic noise source (xorshift32), uniform in [-1, 1).
struct Noise {
    std::uint32_t state = 0x9e3779b9u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// Raised-cosine envelope of a note from `start` lasting `length` seconds.
double envelope(double t, double start, double length, double attack) {
    if (t < start || t >= start + length) return 0.0;
    const double u = t - start;
    const double rise = u < attack ? 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * u / attack) : 1.0;
    const double fall = std::exp(-2.5 * u / length);
    return rise * fall;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-example-programme OUTPUT.flac\n");
        return 2;
    }
    const std::size_t frames = static_cast<std::size_t>(kRate * kSeconds);
    std::vector<float> interleaved(2 * frames);
    Noise noise;
    // A chord progression: root frequencies (Hz) of four two-second bars.
    const double roots[4] = {220.0, 174.61, 261.63, 196.0};
    // Bar levels (dBFS of each partial): quiet, medium, loud, fading.
    const double levels[4] = {-24.0, -18.0, -4.0, -22.0};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const int bar = std::min(3, static_cast<int>(t / 2.0));
        double left = 0.0, right = 0.0;
        // Four notes per bar, each a root, fifth and octave with some spread.
        for (int beat = 0; beat < 4; ++beat) {
            const double start = bar * 2.0 + beat * 0.5;
            const double e = envelope(t, start, 0.5, 0.01);
            if (e == 0.0) continue;
            const double f = roots[bar] * (beat % 2 == 0 ? 1.0 : 1.5);
            const double a = decibels(levels[bar]) * e;
            const double tone = std::sin(kTwoPi * f * t) + 0.5 * std::sin(kTwoPi * 2.0 * f * t) +
                                0.25 * std::sin(kTwoPi * 3.0 * f * t);
            // The tones sit in the centre (identical channels keep the FLAC
            // file small); the noise bursts below are wide.
            left += a * tone;
            right += a * tone;
        }
        // A short noise burst (a "snare") on the off-beats.
        const double snare = envelope(std::fmod(t, 1.0), 0.5, 0.05, 0.002);
        if (snare > 0.0) {
            const double a = decibels(levels[bar] - 8.0) * snare;
            left += a * noise.next();
            right += a * noise.next();
        }
        // Clip hard at full scale, as a loud master would.
        interleaved[2 * i] = static_cast<float>(std::clamp(left, -1.0, 1.0));
        interleaved[2 * i + 1] = static_cast<float>(std::clamp(right, -1.0, 1.0));
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "make-example-programme: %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written =
        sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return written == static_cast<sf_count_t>(frames) ? 0 : 1;
}
