/*
 * Derives the settings of the level detector, side-chain filter, gain envelope, limiter timing and
 * input meter, and copies them into each channel. Periods in seconds become frequencies as
 * fractions of the rate a stage runs at: the oversampled rate for the detector stages, the host
 * rate for the meter and the silence count.
 */
#include <cmath>

#include "stereo_engine.h"

namespace {
struct DetectorTiming {
    double attackPeriod, releasePeriod, gainExponent;
};

// With `alpha` set, `attack` plays no part. Otherwise it picks one of three rows: an attack of
// 0.005 s takes the 1 ms and 50 ms periods, and its exponent gives a detector gain of about 1.065.
DetectorTiming detectorTiming(bool alpha, double attack) {
    if (alpha) return {0.00005, 0.001, 0.0439};
    if (attack <= 0.0095) return {0.001, 0.05, 0.02735};
    if (attack <= 0.0245) return {0.01, 0.05, 0.0768};
    return {0.025, 0.05, 0.11185};
}

constexpr double kHighPassF0 = 35.15;
constexpr double kQ1 = 1.873733445464774e19;
constexpr double kQ2 = 1.1178007134673595e23;
constexpr double kQ3 = 6.905339660024878e25;
constexpr double kQ4 = 236410735106.01834;

// Time constants of the meter filter and of the limiter's activity decay.
const double kMeterPeriod = -0.3 / std::log(1 - 0.99);
// The logarithm is about -4.605, so this is roughly 0.217 s, a time constant that covers 99 % of a
// step in one second. The meter's 0.3 gives about 0.065 s, or 99 % in 0.3 s.
const double kActivityPeriod = -1 / std::log(1 - 0.99);
}  // namespace

// `hz` has to lie above about 23.8, where the radicand turns positive. At 35.15 Hz the result is
// about 0.841, which is each section's gain there; two in series give 0.707, the wanted 3 dB drop.
double highPassPairQ(double hz) {
    const double f2 = hz * hz;
    return hz * kQ4 / std::sqrt(kQ1 * f2 * f2 + kQ2 * f2 - kQ3);
}

// Two identical sections at a fixed 35.15 Hz whose Q puts the cascade 3 dB down at `hz`.
HighPassPair designHighPassPair(double hz, double rate) {
    const Biquad section = designHighPass(kHighPassF0 / rate, highPassPairQ(hz));
    return {section, section};
}

Biquad designSidechainShelf(double rate) {
    const double g = std::pow(10.0, -0.151);
    // Converts a Q of 0.7 into the slope parameter of the usual shelf formulas; with g near 0.706
    // the slope is about 0.981.
    const double slope = (g * g + 1) / (g * g + 1 - 2 * g + g / (0.7 * 0.7));
    return designLowShelf(296 / rate, slope, g);
}

Biquad designMeterLowPass(double hostRate) {
    return designButterworthLowPass(1 / (kTwoPi * kMeterPeriod * hostRate));
}

void configureDetector(StereoEngine& engine, int32_t alpha, double sampleRate, double attack,
                       double release, double filterHz) {
    const long double silenceSamples = 2.0L * sampleRate * release;
    // Counts host samples, as `passGate` does: 48000 Hz and a release of 0.1 s give 9600. Going
    // through 64 bits makes a count too large for 32 bits wrap, where a direct conversion would be
    // undefined.
    const uint32_t silence = static_cast<uint32_t>(static_cast<int64_t>(silenceSamples));
    const DetectorTiming timing = detectorTiming(alpha != 0, attack);
    const double detectorGain = std::pow(10.0, timing.gainExponent);
    const Biquad meter = designMeterLowPass(sampleRate);

    for (ChannelProcessor& ch : engine.channels) {
        const uint32_t n = ch.subSamples;
        const double rate = n * sampleRate;
        // The host's Nyquist frequency per sub-sample, kept under 0.5 without oversampling.
        const double smootherX = n > 1 ? 0.5 / n : 0.49;

        ch.detectorGain = detectorGain;
        copyEnvelopeDesign(ch.peakEnvelope,
                           designEnvelope(false, (1 / timing.attackPeriod) / rate,
                                          (1 / timing.releasePeriod) / rate, smootherX));
        if (filterHz > 0) {
            const HighPassPair pair = designHighPassPair(filterHz, rate);
            copyCoefficients(ch.sidechainHighPass[0], pair.first);
            copyCoefficients(ch.sidechainHighPass[1], pair.second);
            ch.useHighPass = true;
        } else {
            copyCoefficients(ch.sidechainShelf, designSidechainShelf(rate));
            ch.useHighPass = false;
        }
        copyEnvelopeDesign(ch.gainEnvelope,
                           designEnvelope(alpha != 0, (1 / attack) / rate, (1 / release) / rate,
                                          smootherX));
        configureLimiterTiming(ch.limiter, rate);
        // Set apart from the call above, which leaves this field alone.
        ch.limiter.activityDecay = (1 / kActivityPeriod) / rate;
        ch.silenceLimit = silence;
        copyCoefficients(ch.meterLowPass, meter);
    }
}
