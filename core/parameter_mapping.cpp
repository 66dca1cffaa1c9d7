/*
 * Computes the engine settings that EffectCore::applyUpdateGroup passes on, from descriptors it
 * only reads. Several rules treat a range end as a setting of its own, which works because
 * setNormalized stores the ends exactly.
 */
#include "parameter_mapping.h"

#include <cmath>

namespace mapping {

namespace {

// In the order of kInputNames; the index stays within 0 to 4 because stored values are clamped.
constexpr double kInputGain[] = {1, 2, 4, 0.25, 0.5};
const double kRatioDriveTop = std::pow(10.0, 0.3);
const double kFixedDrive = std::pow(10.0, 1.2);
const double kLimitBelowCeiling = std::pow(10.0, -0.025);

}  // namespace

double filterFrequency(const ParameterInfo& filter) {
    return filter.value() <= filter.definition().min ? 0 : filter.engineValue();
}

int32_t alphaAttack(const ParameterInfo& attackMode) {
    return attackMode.value() >= attackMode.definition().max ? 1 : 0;
}

double seconds(const ParameterInfo& time) { return time.engineValue() * 0.001; }

// The ratio jumps at the end of the knob: 10.9 stays 10.9, but 11 becomes 100.
double curveRatio(const ParameterInfo& ratio) {
    return ratio.value() >= ratio.definition().max ? 100 : ratio.engineValue();
}

double ratioSaturationDrive(const ParameterInfo& ratio) {
    return kRatioDriveTop - static_cast<float>(ratio.normalized());
}

double fixedSaturationDrive() { return kFixedDrive; }

double saturationDrive(const ParameterInfo& saturationMode, const ParameterInfo& ratio) {
    switch (saturationMode.valueIndex()) {
    case 0:
        return ratioSaturationDrive(ratio);
    case 1:
        return 0;
    default:
        return fixedSaturationDrive();
    }
}

// Both values are linear gains: a ceiling of 0.501 (-6 dB) gives about 0.473.
double limiterThreshold(double ceiling) { return ceiling * kLimitBelowCeiling; }

MixGains mixGains(const ParameterInfo& makeup, const ParameterInfo& dryWet) {
    return mixGains(makeup.engineValue(), dryWet.engineValue() * 0.01);
}

// Make-up 2 with a dry fraction of 0.25 gives wet 1.5 and dry 0.25; the dry path gets no make-up.
MixGains mixGains(double makeupGain, double dryFraction) { return {makeupGain * (1 - dryFraction), dryFraction}; }

LimiterPosition limiterPosition(const ParameterInfo& limiterMode) {
    const int32_t mode = limiterMode.valueIndex();
    // Index 2, "Off", leaves both false.
    return {mode == 0, mode == 1};
}

double inputGain(const ParameterInfo& input) { return kInputGain[input.valueIndex()]; }

int32_t ditherBits(const ParameterInfo& dither) { return dither.valueIndex() == 0 ? 20 : 24; }

int32_t oversamplingFactor(const ParameterInfo& oversampling, const ParameterInfo& render8x, bool offline) {
    // Index 3 gives 1 << 3 = 8, the same factor as Render8x.
    return offline && render8x.valueIndex() != 0 ? 8 : 1 << oversampling.valueIndex();
}

}  // namespace mapping
