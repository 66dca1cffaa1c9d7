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

// The downsamplers of two channels of the same factor in two lanes, held here
// for a run of samples and stored back after it.
struct DownsamplerLanes {
    BiquadLanes lowPass, shelf;
    Lanes gain;
    int32_t firstNoise, secondNoise;
    double firstStep, secondStep;

    DownsamplerLanes(const Downsampler& first, const Downsampler& second)
        : lowPass(first.lowPass, second.lowPass), shelf(first.shelf, second.shelf), gain(first.gain, second.gain),
          firstNoise(first.noiseState), secondNoise(second.noiseState), firstStep(first.ditherStep),
          secondStep(second.ditherStep) {}

    template <uint32_t Factor>
    PELTA_STEP Lanes run(const Lanes* sub) {
        const Lanes noise(nextNoise(firstNoise, firstStep), nextNoise(secondNoise, secondStep));
        if (Factor == 1) return sub[0] + noise;
        Lanes kept = Lanes::both(0);
        for (uint32_t k = 0; k < Factor; ++k) {
            const Lanes y = lowPass.run(sub[k]);
            if (k == Factor / 2) kept = y;
        }
        return gain * shelf.run(kept) + noise;
    }

    void store(Downsampler& first, Downsampler& second) const {
        lowPass.store(first.lowPass, second.lowPass);
        shelf.store(first.shelf, second.shelf);
        first.noiseState = firstNoise;
        second.noiseState = secondNoise;
    }
};

// 1 / (2 << bits), the shift in 32-bit unsigned arithmetic.
double ditherStepForBits(int32_t bits);

// Takes a noise seed.
Downsampler designDownsampler(uint32_t factor, int32_t ditherBits);
// Coefficients, gain, factor and dither step; histories and noise state stay.
void copyDownsamplerDesign(Downsampler& live, const Downsampler& fresh);
