/*
 * Takes one input sample through the silence gate and, if the gate is open, through upsampling and
 * side-chain detection into the frame. The upsampler and side-chain filters stand still while the
 * gate is shut, so detect belongs after a passGate that returned true.
 */
#include "channel_processor.h"
#include "strip_chain.h"

namespace {
void feedInputMeter(ChannelProcessor& ch, double m) {
    ch.meterValue.store(ch.meterLowPass.run((m < 0 ? -m : m) * kInputMeterGain));
}

bool goIdle(ChannelProcessor& ch, SubSampleFrame& frame) {
    if (!ch.meterShowsGain) feedInputMeter(ch, 0);
    clearFrame(frame);
    return false;
}
}  // namespace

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
    // A waking sample comes through here too and restarts the count. With the limit at 44100,
    // 44099 zeros in a row pass and the next one shuts the gate.
    if (x != 0) {
        ch.zeroRun = 0;
    } else if (++ch.zeroRun >= ch.silenceLimit) {
        ch.active = false;
        return goIdle(ch, frame);
    }
    return true;
}

void detect(ChannelProcessor& ch, double x, SubSampleFrame& frame) {
    const StripMeters<double> meters{&ch.meterValue};
    withFactor(ch.subSamples, [&](auto factor) {
        constexpr uint32_t n = decltype(factor)::value;
        double filtered[n], sideChain[n], ahead;
        StripChain<double, n> chain(ch, stripSettings(ch), ch.satClipped, meters, {},
                                    {frame.v, filtered, sideChain, frame.v + 8, nullptr, &ahead, nullptr, nullptr});
        // Runs in bypass too, since the output stage then takes its delayed input from the
        // upsampler.
        chain.upsample(&x, 1);
        if (ch.bypass) {
            // No detection; zeros keep the linked modes from combining stale entries.
            for (uint32_t i = 0; i < n; ++i) frame.v[8 + i] = 0;
            if (!ch.meterShowsGain) feedInputMeter(ch, 0);
            return;
        }
        chain.detect(1);
    });
}

bool runDetector(ChannelProcessor& ch, double x, SubSampleFrame& frame) {
    if (!passGate(ch, x, frame)) return false;
    detect(ch, x, frame);
    return true;
}
