#include "stereo_engine.h"

bool setOversampling(StereoEngine& engine, int32_t factor) {
    const double* powers = powerTable(static_cast<uint32_t>(factor));
    if (factor < 1 || !powers) return false;
    const uint32_t n = static_cast<uint32_t>(factor);
    if (n == engine.channels[0].subSamples) return true;

    // Fresh designs take their noise seeds in channel order, as a fresh engine's
    // do; the running histories and noise states stay.
    for (ChannelProcessor& ch : engine.channels) {
        Upsampler fresh;
        initUpsampler(fresh, n);
        const Downsampler freshDown = designDownsampler(n, engine.ditherBits);
        ch.subSamples = n;
        ch.upsampler.factor = fresh.factor;
        ch.upsampler.noiseLevel = fresh.noiseLevel;
        ch.upsampler.powers = powers;
        copyDownsamplerDesign(ch.downsampler, freshDown);
    }
    return true;
}
