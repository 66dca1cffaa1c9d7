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

// The upsamplers of two channels of the same factor in two lanes: history and
// noise held here for a run of samples and stored back after it. Their tables of
// powers, made from the factor alone, are the same.
struct UpsamplerLanes {
    Lanes h0, h1, h2, h3;
    int32_t firstNoise, secondNoise;
    double firstLevel, secondLevel;
    Lanes t[8]{}, t2[8]{}, t3[8]{};  // zeros beyond the factor

    UpsamplerLanes(const Upsampler& first, const Upsampler& second)
        : h0(first.history[0], second.history[0]), h1(first.history[1], second.history[1]),
          h2(first.history[2], second.history[2]), h3(first.history[3], second.history[3]),
          firstNoise(first.noiseState), secondNoise(second.noiseState), firstLevel(first.noiseLevel),
          secondLevel(second.noiseLevel) {
        const double* p = first.powers.get();
        for (uint32_t k = 0; k < first.factor && k < 8; ++k, p += 3) {
            t[k] = Lanes::both(p[0]);
            t2[k] = Lanes::both(p[1]);
            t3[k] = Lanes::both(p[2]);
        }
    }

    template <uint32_t Factor>
    PELTA_STEP void run(Lanes in, Lanes* out) {
        const Lanes x = in + Lanes(nextNoise(firstNoise, firstLevel), nextNoise(secondNoise, secondLevel));
        const Lanes third = Lanes::both(0.3333333333333333), sixth = Lanes::both(0.16666666666666666);
        const Lanes c1 = h3 * third + h2 * Lanes::both(0.5) - h1 + h0 * sixth;
        const Lanes c2 = (h1 + h3) * Lanes::both(1.8333333333333333) - Lanes::both(3) * h2 - (h0 + x) * third;
        const Lanes c3 = Lanes::both(1.5) * h2 - Lanes::both(0.8333333333333334) * h1 -
                         Lanes::both(1.1666666666666667) * h3 + x * third + h0 * sixth;
        for (uint32_t k = 0; k < Factor; ++k) out[k] = t3[k] * c3 + t2[k] * c2 + t[k] * c1 + h2;
        h0 = h1;
        h1 = h2;
        h2 = h3;
        h3 = x;
    }

    Lanes newestInput() const { return h3; }

    void store(Upsampler& first, Upsampler& second) const {
        first.history[0] = h0.first(); second.history[0] = h0.second();
        first.history[1] = h1.first(); second.history[1] = h1.second();
        first.history[2] = h2.first(); second.history[2] = h2.second();
        first.history[3] = h3.first(); second.history[3] = h3.second();
        first.noiseState = firstNoise;
        second.noiseState = secondNoise;
    }
};

constexpr double kUpsamplerNoiseLevel = 0.0000000298023223876953125;  // 2^-25

// Takes a noise seed, clears the history and allocates the table of powers.
// Returns false, leaving `up` untouched, when the table cannot be allocated.
bool initUpsampler(Upsampler& up, uint32_t factor);
