/*
 * Sets unity-gain defaults with zero rates, then derives the rates, smoother and hold length from
 * the sampling rate; initLimiter clears the timing, so configureLimiterTiming has to run after it.
 */
#include "limiter.h"

#include <algorithm>

namespace {
// Above this a Butterworth section's poles leave the unit circle.
constexpr double kMaxSmootherX = 0.49;
}

void initLimiter(Limiter& l) {
    l.limitCeiling = 1;
    l.limitThreshold = 1;
    l.attackCoef = l.releaseFast = l.releaseSlow = l.release = l.releaseAdapt = 0;
    l.smoother = designButterworthLowPass(0.1);
    l.activity.store(0);
    l.activityDecay = 0;
    l.holdLength = 0;
    l.holdTarget = 1;
}

void configureLimiterTiming(Limiter& l, double rate) {
    l.attackCoef = onePoleCoefficient(5000 / rate);
    l.releaseFast = onePoleCoefficient(2500 / rate);
    l.releaseSlow = onePoleCoefficient(1 / rate);
    l.releaseAdapt = onePoleCoefficient(10 / rate);
    copyCoefficients(l.smoother, designButterworthLowPass(std::min(5000 / rate, kMaxSmootherX)));
    l.release = l.releaseFast;
    // Truncates to whole sub-samples: 44100 Hz gives 8.82, so 8.
    l.holdLength = static_cast<int32_t>(0.0002 * rate);
}


