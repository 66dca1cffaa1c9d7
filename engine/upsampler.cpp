/*
 * Builds one table per supported factor at compile time. initUpsampler stores a pointer into that
 * static storage, so a record borrows its table and has nothing to free.
 */
#include "upsampler.h"

namespace {

// k / Factor is exact in binary for these factors, and so are its square and cube.
template <uint32_t Factor>
struct PowerTable {
    double values[3 * Factor] = {};
    constexpr PowerTable() {
        for (uint32_t k = 0; k < Factor; ++k) {
            const double t = static_cast<double>(k) / Factor;
            // For Factor 4 and k = 3 the triple is 0.75, 0.5625, 0.421875. For k = 0 it is three
            // zeros, so the first sub-sample is the segment's start.
            values[3 * k] = t;
            values[3 * k + 1] = t * t;
            values[3 * k + 2] = t * t * t;
        }
    }
};

constexpr PowerTable<1> kPowers1;
constexpr PowerTable<2> kPowers2;
constexpr PowerTable<4> kPowers4;
constexpr PowerTable<8> kPowers8;

}  // namespace

const double* powerTable(uint32_t factor) {
    switch (factor) {
    case 1: return kPowers1.values;
    case 2: return kPowers2.values;
    case 4: return kPowers4.values;
    case 8: return kPowers8.values;
    default: return nullptr;
    }
}

bool initUpsampler(Upsampler& up, uint32_t factor) {
    const double* powers = powerTable(factor);
    if (!powers) return false;
    up.noiseState = takeNoiseSeed();
    up.noiseLevel = kUpsamplerNoiseLevel;
    up.factor = factor;
    for (double& h : up.history) h = 0;
    up.powers = powers;
    return true;
}
