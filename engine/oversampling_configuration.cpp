#include <memory>

#include "stereo_engine.h"

bool setOversampling(StereoEngine& engine, int32_t factor) {
    if (factor != 1 && factor != 2 && factor != 4 && factor != 8) return false;
    const uint32_t n = static_cast<uint32_t>(factor);
    if (n == engine.channels[0].subSamples) return true;

    // Build everything first, in seed order, so that a failed allocation leaves
    // the running engine exactly as it was.
    Upsampler freshUp[2];
    Downsampler freshDown[2];
    for (int c = 0; c < 2; ++c) {
        if (!initUpsampler(freshUp[c], n)) return false;
        freshDown[c] = designDownsampler(n, engine.ditherBits);
    }
    for (int c = 0; c < 2; ++c) {
        ChannelProcessor& ch = engine.channels[c];
        ch.subSamples = n;
        ch.upsampler.factor = freshUp[c].factor;
        ch.upsampler.noiseLevel = freshUp[c].noiseLevel;
        ch.upsampler.powers = std::move(freshUp[c].powers);
        copyDownsamplerDesign(ch.downsampler, freshDown[c]);
    }
    return true;
}
