// setParameter: the one path by which a value reaches the engine.
#include <cmath>
#include <mutex>

#include "downsampler.h"
#include "noise.h"
#include "plugin.h"

namespace {

// Marks parameters that are stored and passed to the editor but trigger no engine update.
constexpr int32_t kNoGroup = -1;

// Parameters of one group feed one engine computation and are applied together.
constexpr int32_t kUpdateGroup[kNumParameters] = {
    0, 1, 1, 0, 0, 1, 2, 3, 4, 3, 5, 6, 0, 3, 7, 1, 8, 6, 9, kNoGroup, kNoGroup,
};

// By the Input parameter's index: "0", "+6", "+12", "-12", "-6".
constexpr double kInputGain[] = {1, 2, 4, 0.25, 0.5};

// About 1.995, the drive in saturation mode 0 when the ratio's normalized value is 0.
const double kRatioDriveTop = std::pow(10.0, 0.3);
// About 15.85, used for saturation modes other than 0 and 1 whatever the ratio.
const double kFixedDrive = std::pow(10.0, 1.2);
const double kLimitBelowCeiling = std::pow(10.0, -0.025);  // 0.5 dB

}  // namespace

// Stores the value before applying its group, because the group update reads its parameters back
// from storage. A NaN or an index out of range is dropped before anything changes. The lock is the
// one held while a block is processed, so engine settings do not change in the middle of a block.
void plugin::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kNumParameters || std::isnan(value)) return;
    parameters[index].setNormalized(value);
    std::lock_guard<os::RecursiveLock> hold(lock);
    if (kUpdateGroup[index] != kNoGroup) applyUpdateGroup(kUpdateGroup[index]);
    if (gui != nullptr) gui->setParameter(index, value);
}

void plugin::applyUpdateGroup(int32_t group) {
    switch (group) {
    case 0: {
        const ParameterInfo& filter = parameter(kFilter);
        // At its minimum the filter hands the detector 0 instead of its engine value.
        const double hz = filter.value() <= filter.definition().min ? 0 : filter.engineValue();
        const ParameterInfo& mode = parameter(kAttackMode);
        const int32_t alpha = mode.value() >= mode.definition().max ? 1 : 0;
        configureDetector(engine, alpha, hostRate, parameter(kAttack).engineValue() * 0.001,
                          parameter(kRelease).engineValue() * 0.001, hz);
        break;
    }
    case 1: {
        const ParameterInfo& ratio = parameter(kRatio);
        // The top of the ratio's range is replaced by a fixed 100.
        const double r = ratio.value() >= ratio.definition().max ? 100 : ratio.engineValue();
        setCurve(engine, parameter(kThreshold).engineValue(), parameter(kKnee).engineValue(), r);
        switch (parameter(kSaturationMode).valueIndex()) {
        case 0: {
            // Falls as the ratio rises: from about 1.995 at normalized 0 to about 0.995 at 1.
            const double drive = kRatioDriveTop - static_cast<float>(ratio.normalized());
            for (ChannelProcessor& ch : engine.channels) ch.satDrive = drive;
            engine.saturate = true;
            break;
        }
        case 1:
            engine.saturate = false;
            break;
        default:
            for (ChannelProcessor& ch : engine.channels) ch.satDrive = kFixedDrive;
            engine.saturate = true;
            break;
        }
        setStereoMode(engine, engine.stereoMode);
        break;
    }
    case 2: {
        // The threshold follows the ceiling at a fixed proportion: a ceiling of 1.0 gives about
        // 0.944.
        const double ceiling = parameter(kLimiter).engineValue();
        for (ChannelProcessor& ch : engine.channels) {
            ch.limiter.limitCeiling = ceiling;
            ch.limiter.limitThreshold = ceiling * kLimitBelowCeiling;
        }
        break;
    }
    case 3: {
        // The value is the dry share in percent, and makeup gain applies to the wet part alone: 25
        // with a makeup of 2 gives a dry gain of 0.25 and a wet gain of 1.5.
        const double dry = parameter(kDryWet).engineValue() * 0.01;
        const double wet = parameter(kMakeup).engineValue() * (1 - dry);
        const double input = kInputGain[parameter(kInput).valueIndex()];
        for (ChannelProcessor& ch : engine.channels) {
            ch.wetGain = wet;
            ch.dryGain = dry;
            ch.inputGain = input;
        }
        break;
    }
    case 4:
        setMidScoop(engine, parameter(kMidScoop).engineValue(), hostRate);
        break;
    case 5:
        setStereoMode(engine, parameter(kStereoMode).valueIndex());
        break;
    case 6: {
        const bool render8x = processLevel == kVstProcessLevelOffline &&
                              parameter(kRender8x).valueIndex() != 0;
        // Index 2 gives 1 << 2, a factor of 4, unless offline rendering with the 8x option
        // overrides it. checkProcessLevel sends the oversampling parameter again when offline
        // rendering begins or ends, which brings control back here.
        const int32_t factor = render8x ? 8 : 1 << parameter(kOversampling).valueIndex();
        // On allocation failure the engine keeps its factor; re-applying the rate
        // below is then harmless.
        setOversampling(engine, factor);
        setSampleRate(static_cast<float>(hostRate.load()));
        break;
    }
    case 7: {
        // Modes 0 and 1 switch on one position each; any other mode clears both flags.
        const int32_t mode = parameter(kLimiterMode).valueIndex();
        for (ChannelProcessor& ch : engine.channels) {
            ch.limitPre = mode == 0;
            ch.limitPost = mode == 1;
        }
        break;
    }
    case 8: {
        const bool bypass = parameter(kBypass).valueIndex() != 0;
        for (ChannelProcessor& ch : engine.channels) ch.bypass = bypass;
        break;
    }
    case 9: {
        // Index 0 selects 20 bits, any other index 24.
        const int32_t bits = parameter(kDither).valueIndex() == 0 ? 20 : 24;
        engine.ditherBits = bits;
        const double step = ditherStepForBits(bits);
        for (ChannelProcessor& ch : engine.channels) ch.downsampler.ditherStep = step;
        // Moves the seeds of noise sources built later; existing ones keep theirs.
        skipNoiseSeeds(2);
        break;
    }
    default:
        break;
    }
}
