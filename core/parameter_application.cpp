// setParameter: the one path by which a value reaches the engine.
#include <cmath>
#include <mutex>

#include "effect_core.h"
#include "noise.h"
#include "parameter_mapping.h"

void EffectCore::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kNumParameters || std::isnan(value)) return;
    parameters[index].setNormalized(value);
    std::lock_guard<os::RecursiveLock> hold(lock);
    const UpdateGroup group = parameter(index).definition().group;
    if (group != UpdateGroup::none) applyUpdateGroup(group);
    if (listener != nullptr) listener->parameterChanged(index, value);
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
        // On allocation failure the engine keeps its factor; re-applying the rate
        // below is then harmless.
        setOversampling(engine, mapping::oversamplingFactor(parameter(kOversampling), parameter(kRender8x), offline));
        setSampleRate(hostRate.load());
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
