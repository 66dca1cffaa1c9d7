#pragma once
#include <cstdint>

#include "biquad.h"
#include "noise.h"

// Lowers `factor` sub-samples to one output sample: anti-alias low-pass at the
// oversampled rate, then a droop-compensation shelf and a fixed gain at the host
// rate, then dither.
struct Downsampler {
    Biquad lowPass;
    Biquad shelf;
    double gain = 1;
    uint32_t factor = 0;
    double ditherStep = 0;
    int32_t noiseState = 0;

    double run(const double* sub) {
        if (factor == 1) return sub[0] + nextNoise(noiseState, ditherStep);
        const uint32_t keep = factor / 2;
        double kept = 0;
        for (uint32_t k = 0; k < factor; ++k) {
            const double y = lowPass.run(sub[k]);
            if (k == keep) kept = y;
        }
        return gain * shelf.run(kept) + nextNoise(noiseState, ditherStep);
    }
};

// Downsampler::run of two channels' downsamplers of the same factor, in two lanes.
inline Lanes runDownsamplers(Downsampler& first, Downsampler& second, const Lanes* sub) {
    const Lanes noise(nextNoise(first.noiseState, first.ditherStep), nextNoise(second.noiseState, second.ditherStep));
    if (first.factor == 1) return sub[0] + noise;
    BiquadLanes lowPass(first.lowPass, second.lowPass);
    const uint32_t keep = first.factor / 2;
    Lanes kept = Lanes::both(0);
    for (uint32_t k = 0; k < first.factor; ++k) {
        const Lanes y = lowPass.run(sub[k]);
        if (k == keep) kept = y;
    }
    lowPass.store(first.lowPass, second.lowPass);
    BiquadLanes shelf(first.shelf, second.shelf);
    const Lanes y = Lanes(first.gain, second.gain) * shelf.run(kept);
    shelf.store(first.shelf, second.shelf);
    return y + noise;
}

// 1 / (2 << bits), the shift in 32-bit unsigned arithmetic.
double ditherStepForBits(int32_t bits);

// Takes a noise seed.
Downsampler designDownsampler(uint32_t factor, int32_t ditherBits);
// Coefficients, gain, factor and dither step; histories and noise state stay.
void copyDownsamplerDesign(Downsampler& live, const Downsampler& fresh);
