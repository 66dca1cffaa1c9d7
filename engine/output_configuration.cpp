// The output stage's settings: plain stores into both channels.
#include "downsampler.h"
#include "stereo_engine.h"

// A drive of zero or less only clears the flag and keeps the last satDrive, because
// applySaturation divides by it.
void setSaturation(StereoEngine& engine, double drive) {
    engine.saturate = drive > 0;
    if (drive > 0)
        for (ChannelProcessor& ch : engine.channels) ch.satDrive = drive;
}

// The ceiling decides when limiting triggers, the threshold where the gain goes: ceiling 1,
// threshold 0.8 and level 2 aim for 0.4.
void setLimiter(StereoEngine& engine, double ceiling, double threshold) {
    for (ChannelProcessor& ch : engine.channels) {
        ch.limiter.limitCeiling = ceiling;
        ch.limiter.limitThreshold = threshold;
    }
}

void setMix(StereoEngine& engine, double wetGain, double dryGain) {
    for (ChannelProcessor& ch : engine.channels) {
        ch.wetGain = wetGain;
        ch.dryGain = dryGain;
    }
}

void setInputGain(StereoEngine& engine, double gain) {
    for (ChannelProcessor& ch : engine.channels) ch.inputGain = gain;
}

void setLimiterPosition(StereoEngine& engine, bool pre, bool post) {
    for (ChannelProcessor& ch : engine.channels) {
        ch.limitPre = pre;
        ch.limitPost = post;
    }
}

// While set, runOutputStage returns the delayed input and the limiter only relaxes.
void setBypass(StereoEngine& engine, bool bypass) {
    for (ChannelProcessor& ch : engine.channels) ch.bypass = bypass;
}

void setDitherBits(StereoEngine& engine, int32_t bits) {
    // Kept so that setOversampling can redesign the downsamplers for the same bits.
    engine.ditherBits = bits;
    const double step = ditherStepForBits(bits);
    for (ChannelProcessor& ch : engine.channels) ch.downsampler.ditherStep = step;
}
