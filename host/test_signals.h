// Reference signals for tests and benchmarks, generated in code: sines,
// silence, and deterministic pseudo-random noise.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsignals {

inline constexpr double kTwoPi = 6.283185307179586;

// amplitude * sin(2 pi frequency t + phase), sampled at `rate`.
inline std::vector<float> sine(double frequency, double amplitude, double rate, double seconds,
                               double phase = 0.0) {
    const std::size_t n = static_cast<std::size_t>(std::llround(rate * seconds));
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(
            amplitude * std::sin(kTwoPi * frequency * static_cast<double>(i) / rate + phase));
    }
    return out;
}

inline std::vector<float> silence(double rate, double seconds) {
    return std::vector<float>(static_cast<std::size_t>(std::llround(rate * seconds)), 0.0f);
}

inline std::vector<float> concat(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Deterministic pseudo-random numbers: the linear congruential generator of
// Numerical Recipes (x = 1664525 x + 1013904223 mod 2^32).
struct Lcg {
    std::uint32_t x;
    std::uint32_t next() { return x = x * 1664525u + 1013904223u; }
    // Uniform in [-1, 1), from the top 24 bits (exact in a float).
    float uniform() { return static_cast<float>(next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
    // Uniform in [0, n) for n > 0.
    std::int32_t below(std::int32_t n) { return static_cast<std::int32_t>((next() >> 8) % n); }
};

// White noise, uniform in [-amplitude, amplitude), from `seed`.
inline std::vector<float> noise(std::size_t frames, std::uint32_t seed, float amplitude = 1.0f) {
    std::vector<float> out(frames);
    Lcg random{seed};
    for (float& s : out) s = amplitude * random.uniform();
    return out;
}

// Stereo white noise with the channels drawn alternately from one generator.
struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;
};
inline StereoSignal stereoNoise(std::size_t frames, float amplitude, std::uint32_t seed = 1) {
    StereoSignal s;
    s.left.resize(frames);
    s.right.resize(frames);
    Lcg random{seed};
    for (std::size_t i = 0; i < frames; ++i) {
        s.left[i] = amplitude * random.uniform();
        s.right[i] = amplitude * random.uniform();
    }
    return s;
}

}  // namespace testsignals
