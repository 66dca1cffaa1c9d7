#include "downsampler.h"

#include <cmath>

namespace {
struct DownsamplerRow {
    double shelfX, shelfSlope, shelfGain, gain;
};

// Shelf settings matched to each factor's low-pass so that the pair is flat to
// the host's 20 kHz; the factor-1 row is designed but never heard.
DownsamplerRow rowForFactor(uint32_t factor) {
    switch (factor) {
        case 2: return {0.36232, 0.64098, 1.29853, 0.9732861399017102};
        case 4: return {0.36062, 0.64016, 1.31635, 0.9720464088505786};
        case 8: return {0.359445, 0.63849, 1.31922, 0.9719647251466955};
        default: return {0.3635, 0.725, 1.277, std::pow(10.0, -0.01135)};
    }
}
}  // namespace

double ditherStepForBits(int32_t bits) {
    return 1.0 / static_cast<double>(2u << static_cast<uint32_t>(bits));
}

Downsampler designDownsampler(uint32_t factor, int32_t ditherBits) {
    const DownsamplerRow row = rowForFactor(factor);
    Downsampler d;
    d.lowPass = designButterworthLowPass(factor < 2 ? 0.49 : 0.5 / factor);
    d.shelf = designCompensationShelf(row.shelfX, row.shelfSlope, row.shelfGain);
    d.gain = row.gain;
    d.noiseState = takeNoiseSeed();
    d.ditherStep = ditherStepForBits(ditherBits);
    d.factor = factor;
    return d;
}
