#pragma once
#include <cstdint>

#include "lanes.h"
#include "noise.h"
#include "unit_fields.h"

// Raises one input sample to `factor` sub-samples along a cubic Hermite segment
// between the inputs two and one samples back; the newest input only shapes the
// segment's end slope.
template <typename S>
struct UpsamplerOf {
    S history[4] = {};  // oldest first, noise included
    uint32_t factor = 0;
    const double* powers = nullptr;  // powerTable(factor)
    PerLaneOf<S, double> noiseLevel{};
    PerLaneOf<S, int32_t> noiseState{};

    // Factor 0: the record's own factor; otherwise the factor known where it runs.
    template <uint32_t Factor = 0>
    PELTA_STEP void run(S in, S* out) {
        const uint32_t n = Factor != 0 ? Factor : factor;
        const S x = in + nextNoise(noiseState, noiseLevel);
        const S h0 = history[0], h1 = history[1], h2 = history[2], h3 = history[3];
        constexpr double third = 0.3333333333333333, sixth = 0.16666666666666666;
        const S c1 = h3 * third + h2 * 0.5 - h1 + h0 * sixth;
        const S c2 = (h1 + h3) * 1.8333333333333333 - 3.0 * h2 - (h0 + x) * third;
        const S c3 = 1.5 * h2 - 0.8333333333333334 * h1 - 1.1666666666666667 * h3 + x * third + h0 * sixth;
        const double* p = powers;
        for (uint32_t k = 0; k < n; ++k, p += 3) out[k] = p[2] * c3 + p[1] * c2 + p[0] * c1 + h2;
        history[0] = h1;
        history[1] = h2;
        history[2] = h3;
        history[3] = x;
    }

    // The input two samples back: what a factor-1 pass would output now.
    S delayedInput() const { return history[1]; }
    // The newest input, two samples ahead of the audio being produced.
    S newestInput() const { return history[3]; }

    template <typename V, typename... U>
    static void fields(V& v, U&... u) {
        v.history(u.history...);
        v.coefficient(u.factor...);
        v.coefficient(u.powers...);
        v.coefficient(u.noiseLevel...);
        v.kept(u.noiseState...);
    }
};
using Upsampler = UpsamplerOf<double>;

constexpr double kUpsamplerNoiseLevel = 0.0000000298023223876953125;  // 2^-25

// t, t^2, t^3 for t = k / factor, k = 0..factor-1: constant tables, one for each
// factor the engine runs at (1, 2, 4, 8), so that a change of factor only selects
// one. Null for any other factor.
const double* powerTable(uint32_t factor);

// Takes a noise seed, clears the history and selects the table of powers.
// Returns false, leaving `up` untouched, for a factor without a table.
bool initUpsampler(Upsampler& up, uint32_t factor);
