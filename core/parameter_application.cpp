// setParameter: the one path by which a value reaches the engine.
#include <cmath>
#include <mutex>

#include "effect_core.h"
#include "noise.h"
#include "parameter_mapping.h"

// Drains the deferred queue before applying its own value: an older queued change to the same
// parameter, applied afterwards, would overwrite the newer one. The lock spans both steps, so two
// callers cannot interleave them.
void EffectCore::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kNumParameters || std::isnan(value)) return;
    std::lock_guard<os::RecursiveLock> hold(lock);
    applyDeferred();
    applyParameter(index, value);
}

// Stores the value first, because applyUpdateGroup reads the descriptors back instead of taking
// the value as an argument. It takes no lock itself: setParameter holds it, even while the
// listener is called.
void EffectCore::applyParameter(int32_t index, float value) {
    if (index < 0 || index >= kNumParameters || std::isnan(value)) return;
    parameters[index].setNormalized(value);
    const UpdateGroup group = parameter(index).definition().group;
    if (group != UpdateGroup::none) applyUpdateGroup(group);
    if (listener != nullptr) listener->parameterChanged(index, value);
}

// Takes no lock: the descriptor shows the value at once, while the engine and the listener wait
// for applyDeferred. False means nothing was stored or queued. Calls must not overlap, since two
// could claim the same slot.
bool EffectCore::deferParameter(int32_t index, float value) {
    if (index < 0 || index >= kNumParameters || std::isnan(value)) return false;
    const uint32_t end = deferredEnd.load(std::memory_order_relaxed);
    // The counters are not reduced to slot numbers, so their unsigned difference counts the
    // waiting changes even across a wrap: end 2 and start 4294967294 give 4.
    if (end - deferredStart.load(std::memory_order_acquire) >= static_cast<uint32_t>(kDeferredChanges)) return false;
    parameters[index].setNormalized(value);
    deferred[end % kDeferredChanges] = {index, value};
    // Comes after the slot is filled: the release pairs with the acquire in applyDeferred, which
    // then reads a complete change.
    deferredEnd.store(end + 1, std::memory_order_release);
    return true;
}

void EffectCore::applyDeferred() {
    const uint32_t end = deferredEnd.load(std::memory_order_acquire);
    for (uint32_t at = deferredStart.load(std::memory_order_relaxed); at != end; ++at) {
        const DeferredChange change = deferred[at % kDeferredChanges];
        applyParameter(change.index, change.normalized);
        // Only now may deferParameter reuse the slot.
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
        setSaturation(engine, mapping::saturationDrive(parameter(kSaturationMode), ratio));
        // Passes back the mode the engine already holds, after the new curve and drive are set.
        setStereoMode(engine, engine.stereoMode);
        break;
    }
    case UpdateGroup::limiterCeiling: {
        const double ceiling = parameter(kLimiter).engineValue();
        setLimiter(engine, ceiling, mapping::limiterThreshold(ceiling));
        break;
    }
    case UpdateGroup::gains: {
        const mapping::MixGains gains = mapping::mixGains(parameter(kMakeup), parameter(kDryWet));
        setMix(engine, gains.wet, gains.dry);
        setInputGain(engine, mapping::inputGain(parameter(kInput)));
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
        // Must follow setOversampling, so that it runs with the new factor selected.
        applyRate();
        break;
    case UpdateGroup::limiterPosition: {
        const mapping::LimiterPosition position = mapping::limiterPosition(parameter(kLimiterMode));
        setLimiterPosition(engine, position.pre, position.post);
        break;
    }
    case UpdateGroup::bypass:
        setBypass(engine, parameter(kBypass).valueIndex() != 0);
        break;
    case UpdateGroup::dither:
        setDitherBits(engine, mapping::ditherBits(parameter(kDither)));
        // Moves the seeds of noise sources built later; existing ones keep theirs.
        skipNoiseSeeds(2);
        break;
    case UpdateGroup::none:
        break;
    }
}
