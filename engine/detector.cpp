/*
 * Decides for each host sample whether a channel is awake and, if so, fills its frame: sub-samples
 * from `frame.v[0]`, their detection values from `frame.v[8]`. A false result means the channel is
 * idle and its frame has been cleared.
 */
#include "channel_processor.h"
#include "strip_chain.h"

namespace {
void feedInputMeter(ChannelProcessor& ch, double m) {
    ch.meterValue.store(ch.meterLowPass.run((m < 0 ? -m : m) * kInputMeterGain));
}

// Feeding the meter a zero lets its filter fall during silence instead of freezing at the last
// reading.
bool goIdle(ChannelProcessor& ch, SubSampleFrame& frame) {
    if (!ch.meterShowsGain) feedInputMeter(ch, 0);
    clearFrame(frame);
    return false;
}
}  // namespace

// Any nonzero sample wakes the channel at once, but sleep needs an unbroken run of zeros: with a
// `silenceLimit` of 3, two zeros still pass and the third puts the channel to sleep.
bool passGate(ChannelProcessor& ch, double x, SubSampleFrame& frame) {
    // NaN compares unequal to 0, so it wakes the channel like any other sample.
    if (!ch.active) {
        if (x != 0) {
            ch.active = true;
        } else {
            ch.limiter.relax();
            return goIdle(ch, frame);
        }
    }
    if (x != 0) {
        ch.zeroRun = 0;
    } else if (++ch.zeroRun >= ch.silenceLimit) {
        ch.active = false;
        return goIdle(ch, frame);
    }
    return true;
}

void detect(ChannelProcessor& ch, double x, SubSampleFrame& frame) {
    const StripSettings<double> settings = stripSettings(ch);
    const StripMeters<double> meters{&ch.meterValue};
    const IdleLane<double> alone;
    withFactor(ch.subSamples, [&](auto factor) {
        constexpr uint32_t n = decltype(factor)::value;
        StripChain<double, n> chain{ch, settings, ch.satClipped, meters, alone};
        double ahead;
        chain.upsample(&x, 1, frame.v, &ahead);
        // Upsampling comes before this test, so bypassed channels still get their sub-samples; the
        // return leaves only the lambda.
        if (ch.bypass) {
            // No detection; zeros keep the linked modes from combining stale entries.
            for (uint32_t i = 0; i < n; ++i) frame.v[8 + i] = 0;
            if (!ch.meterShowsGain) feedInputMeter(ch, 0);
            return;
        }
        double filtered[n], sideChain[n];
        chain.detect(1, frame.v, frame.v + 8, filtered, sideChain);
    });
}

bool runDetector(ChannelProcessor& ch, double x, SubSampleFrame& frame) {
    if (!passGate(ch, x, frame)) return false;
    detect(ch, x, frame);
    return true;
}
