/*
 * Readies an upsampler for one factor by tabulating the powers of t from which its run evaluates
 * the cubic.
 */
#include "upsampler.h"

#include <new>

bool initUpsampler(Upsampler& up, uint32_t factor) {
    std::unique_ptr<double[]> powers(new (std::nothrow) double[3 * static_cast<size_t>(factor)]);
    if (!powers) return false;
    for (uint32_t k = 0; k < factor; ++k) {
        // With factor 4, t is 0, 0.25, 0.5, 0.75; at 0 only history[2] remains.
        const double t = static_cast<double>(static_cast<long double>(k) / factor);
        powers[3 * k] = t;
        powers[3 * k + 1] = t * t;
        powers[3 * k + 2] = t * t * t;
    }
    up.noiseState = takeNoiseSeed();
    up.noiseLevel = kUpsamplerNoiseLevel;
    up.factor = factor;
    for (double& h : up.history) h = 0;
    up.powers = std::move(powers);
    return true;
}
