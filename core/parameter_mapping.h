#pragma once
// How parameter values become engine settings: the one copy of every rule, used by
// the core's updates and by anything that needs to know what a value means.
#include <cstdint>

#include "parameter_info.h"

namespace mapping {

// The side-chain filter in Hz; 0 (off) at the knob's "Off".
double filterFrequency(const ParameterInfo& filter);
// 1 for "alpha", 0 for "sigma".
int32_t alphaAttack(const ParameterInfo& attackMode);
// Milliseconds to seconds.
double seconds(const ParameterInfo& time);
// The curve's ratio: "inf" is 100.
double curveRatio(const ParameterInfo& ratio);
// Sat.mode "Ratio": the drive falls from 10^0.3 by the Ratio's normalized value
// (narrowed to float), so about 1.995 at the smallest ratio and 0.995 at "inf".
double ratioSaturationDrive(const ParameterInfo& ratio);
// Sat.mode "On": 10^1.2.
double fixedSaturationDrive();
// The drive Sat.mode gives (by the ratio, fixed, or 0 for "Off").
double saturationDrive(const ParameterInfo& saturationMode, const ParameterInfo& ratio);
// The limiter starts 0.5 dB below its ceiling.
double limiterThreshold(double ceiling);

struct MixGains {
    double wet;
    double dry;
};
// Dry/Wet percent to the dry fraction; the wet path carries the make-up gain.
MixGains mixGains(const ParameterInfo& makeup, const ParameterInfo& dryWet);
// The same from the make-up as a gain and the dry fraction 0..1.
MixGains mixGains(double makeupGain, double dryFraction);

struct LimiterPosition {
    bool pre;
    bool post;
};
// Lim.mode "Pre", "Post", "Off".
LimiterPosition limiterPosition(const ParameterInfo& limiterMode);
// By the Input parameter's index: "0", "+6", "+12", "-12", "-6".
double inputGain(const ParameterInfo& input);
// 20 bits for "High", 24 for "Low".
int32_t ditherBits(const ParameterInfo& dither);
// 2 to the power of the Oversmpl index, or 8 when Render8x applies (offline).
int32_t oversamplingFactor(const ParameterInfo& oversampling, const ParameterInfo& render8x, bool offline);

}  // namespace mapping
