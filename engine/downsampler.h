#pragma once
#include <cstdint>

#include "biquad.h"
#include "noise.h"

// Lowers `factor` sub-samples to one output sample: anti-alias low-pass at the
// oversampled rate, then a droop-compensation shelf and a fixed gain at the host
// rate, then dither.
template <typename S>
struct DownsamplerOf {
    BiquadOf<S> lowPass;
    BiquadOf<S> shelf;
    S gain = 1;
    uint32_t factor = 0;
    PerLaneOf<S, double> ditherStep{};
    PerLaneOf<S, int32_t> noiseState{};

    // Factor 0: the record's own factor; otherwise the factor known where it runs.
    template <uint32_t Factor = 0>
    PELTA_STEP S run(const S* sub) {
        const uint32_t n = Factor != 0 ? Factor : factor;
        if (n == 1) return sub[0] + nextNoise(noiseState, ditherStep);
        const uint32_t keep = n / 2;
        S kept = 0.0;
        for (uint32_t k = 0; k < n; ++k) {
            const S y = lowPass.run(sub[k]);
            if (k == keep) kept = y;
        }
        return gain * shelf.run(kept) + nextNoise(noiseState, ditherStep);
    }

    template <typename V, typename... D>
    static void fields(V& v, D&... d) {
        v.unit(d.lowPass...);
        v.unit(d.shelf...);
        v.coefficient(d.gain...);
        v.coefficient(d.factor...);
        v.coefficient(d.ditherStep...);
        v.kept(d.noiseState...);
    }
};
using Downsampler = DownsamplerOf<double>;

// 1 / (2 << bits), the shift in 32-bit unsigned arithmetic.
double ditherStepForBits(int32_t bits);

// Takes a noise seed.
Downsampler designDownsampler(uint32_t factor, int32_t ditherBits);
// Coefficients, gain, factor and dither step; histories and noise state stay.
inline void copyDownsamplerDesign(Downsampler& live, const Downsampler& fresh) { copyUnitDesign(live, fresh); }
