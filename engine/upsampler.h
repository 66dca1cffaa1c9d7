#pragma once
#include <cstdint>
#include <memory>

#include "lanes.h"
#include "noise.h"

// Raises one input sample to `factor` sub-samples along a cubic Hermite segment
// between the inputs two and one samples back; the newest input only shapes the
// segment's end slope.
struct Upsampler {
    double history[4] = {};  // oldest first, noise included
    uint32_t factor = 0;
    std::unique_ptr<double[]> powers;  // t, t^2, t^3 for t = k / factor, k = 0..factor-1
    double noiseLevel = 0;
    int32_t noiseState = 0;

    void run(double in, double* out) {
        const double x = in + nextNoise(noiseState, noiseLevel);
        const double h0 = history[0], h1 = history[1], h2 = history[2], h3 = history[3];
        constexpr double third = 0.3333333333333333, sixth = 0.16666666666666666;
        const double c1 = h3 * third + h2 * 0.5 - h1 + h0 * sixth;
        const double c2 = (h1 + h3) * 1.8333333333333333 - 3 * h2 - (h0 + x) * third;
        const double c3 = 1.5 * h2 - 0.8333333333333334 * h1 - 1.1666666666666667 * h3 + x * third +
                          h0 * sixth;
        const double* p = powers.get();
        for (uint32_t k = 0; k < factor; ++k, p += 3) out[k] = p[2] * c3 + p[1] * c2 + p[0] * c1 + h2;
        history[0] = h1;
        history[1] = h2;
        history[2] = h3;
        history[3] = x;
    }

    // The input two samples back: what a factor-1 pass would output now.
    double delayedInput() const { return history[1]; }
    // The newest input, two samples ahead of the audio being produced.
    double newestInput() const { return history[3]; }
};

// Upsampler::run of two channels' upsamplers of the same factor, in two lanes;
// their tables of powers, made from the factor alone, are the same.
inline void runUpsamplers(Upsampler& first, Upsampler& second, Lanes in, Lanes* out) {
    const Lanes x = in + Lanes(nextNoise(first.noiseState, first.noiseLevel),
                               nextNoise(second.noiseState, second.noiseLevel));
    const Lanes h0(first.history[0], second.history[0]), h1(first.history[1], second.history[1]);
    const Lanes h2(first.history[2], second.history[2]), h3(first.history[3], second.history[3]);
    const Lanes third = Lanes::both(0.3333333333333333), sixth = Lanes::both(0.16666666666666666);
    const Lanes c1 = h3 * third + h2 * Lanes::both(0.5) - h1 + h0 * sixth;
    const Lanes c2 = (h1 + h3) * Lanes::both(1.8333333333333333) - Lanes::both(3) * h2 - (h0 + x) * third;
    const Lanes c3 = Lanes::both(1.5) * h2 - Lanes::both(0.8333333333333334) * h1 -
                     Lanes::both(1.1666666666666667) * h3 + x * third + h0 * sixth;
    const double* p = first.powers.get();
    for (uint32_t k = 0; k < first.factor; ++k, p += 3)
        out[k] = Lanes::both(p[2]) * c3 + Lanes::both(p[1]) * c2 + Lanes::both(p[0]) * c1 + h2;
    first.history[0] = h1.first(); second.history[0] = h1.second();
    first.history[1] = h2.first(); second.history[1] = h2.second();
    first.history[2] = h3.first(); second.history[2] = h3.second();
    first.history[3] = x.first(); second.history[3] = x.second();
}

constexpr double kUpsamplerNoiseLevel = 0.0000000298023223876953125;  // 2^-25

// Takes a noise seed, clears the history and allocates the table of powers.
// Returns false, leaving `up` untouched, when the table cannot be allocated.
bool initUpsampler(Upsampler& up, uint32_t factor);
