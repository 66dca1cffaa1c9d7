// setParameter: the one path by which a value reaches the engine.
#include <cmath>
#include <mutex>

#include "downsampler.h"
#include "effect_core.h"
#include "noise.h"
#include "parameter_mapping.h"

void EffectCore::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kNumParameters || std::isnan(value)) return;
    std::lock_guard<os::RecursiveLock> hold(lock);
    applyDeferred();
    applyParameter(index, value);
}

void EffectCore::applyParameter(int32_t index, float value) {
    if (index < 0 || index >= kNumParameters || std::isnan(value)) return;
    parameters[index].setNormalized(value);
    const UpdateGroup group = parameter(index).definition().group;
    if (group != UpdateGroup::none) applyUpdateGroup(group);
    if (listener != nullptr) listener->parameterChanged(index, value);
}

bool EffectCore::deferParameter(int32_t index, float value) {
    if (index < 0 || index >= kNumParameters || std::isnan(value)) return false;
    const uint32_t end = deferredEnd.load(std::memory_order_relaxed);
    if (end - deferredStart.load(std::memory_order_acquire) >= static_cast<uint32_t>(kDeferredChanges)) return false;
    parameters[index].setNormalized(value);
    deferred[end % kDeferredChanges] = {index, value};
    deferredEnd.store(end + 1, std::memory_order_release);
    return true;
}

void EffectCore::applyDeferred() {
    const uint32_t end = deferredEnd.load(std::memory_order_acquire);
    for (uint32_t at = deferredStart.load(std::memory_order_relaxed); at != end; ++at) {
        const DeferredChange change = deferred[at % kDeferredChanges];
        applyParameter(change.index, change.normalized);
        deferredStart.store(at + 1, std::memory_order_release);
    }
}

void EffectCore::applyUpdateGroup(UpdateGroup group) {
    switch (group) {
    case UpdateGroup::detector:
        configureDetector(engine, mapping::alphaAttack(parameter(kAttackMode)), hostRate,
                          mapping::seconds(parameter(kAttack)), mapping::seconds(parameter(kRelease)),
                          mapping::filterFrequency(parameter(kFilter)));
        break;
    case UpdateGroup::curve: {
        const ParameterInfo& ratio = parameter(kRatio);
        setCurve(engine, parameter(kThreshold).engineValue(), parameter(kKnee).engineValue(),
                 mapping::curveRatio(ratio));
        switch (parameter(kSaturationMode).valueIndex()) {
        case 0: {
            const double drive = mapping::ratioSaturationDrive(ratio);
            for (ChannelProcessor& ch : engine.channels) ch.satDrive = drive;
            engine.saturate = true;
            break;
        }
        case 1:
            engine.saturate = false;
            break;
        default:
            for (ChannelProcessor& ch : engine.channels) ch.satDrive = mapping::fixedSaturationDrive();
            engine.saturate = true;
            break;
        }
        setStereoMode(engine, engine.stereoMode);
        break;
    }
    case UpdateGroup::limiterCeiling: {
        const double ceiling = parameter(kLimiter).engineValue();
        for (ChannelProcessor& ch : engine.channels) {
            ch.limiter.limitCeiling = ceiling;
            ch.limiter.limitThreshold = mapping::limiterThreshold(ceiling);
        }
        break;
    }
    case UpdateGroup::gains: {
        const mapping::MixGains gains = mapping::mixGains(parameter(kMakeup), parameter(kDryWet));
        const double input = mapping::inputGain(parameter(kInput));
        for (ChannelProcessor& ch : engine.channels) {
            ch.wetGain = gains.wet;
            ch.dryGain = gains.dry;
            ch.inputGain = input;
        }
        break;
    }
    case UpdateGroup::midScoop:
        setMidScoop(engine, parameter(kMidScoop).engineValue(), hostRate);
        break;
    case UpdateGroup::stereoMode:
        setStereoMode(engine, parameter(kStereoMode).valueIndex());
        break;
    case UpdateGroup::oversampling:
        // Every factor's tables are ready: this only selects among them.
        setOversampling(engine, mapping::oversamplingFactor(parameter(kOversampling), parameter(kRender8x), offline));
        applyRate();
        break;
    case UpdateGroup::limiterPosition: {
        const int32_t mode = parameter(kLimiterMode).valueIndex();
        for (ChannelProcessor& ch : engine.channels) {
            ch.limitPre = mode == 0;
            ch.limitPost = mode == 1;
        }
        break;
    }
    case UpdateGroup::bypass: {
        const bool bypass = parameter(kBypass).valueIndex() != 0;
        for (ChannelProcessor& ch : engine.channels) ch.bypass = bypass;
        break;
    }
    case UpdateGroup::dither: {
        const int32_t bits = mapping::ditherBits(parameter(kDither));
        engine.ditherBits = bits;
        const double step = ditherStepForBits(bits);
        for (ChannelProcessor& ch : engine.channels) ch.downsampler.ditherStep = step;
        // Moves the seeds of noise sources built later; existing ones keep theirs.
        skipNoiseSeeds(2);
        break;
    }
    case UpdateGroup::none:
        break;
    }
}
