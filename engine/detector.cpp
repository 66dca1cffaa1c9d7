#include "channel_processor.h"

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
    if (x != 0) {
        ch.zeroRun = 0;
    } else if (++ch.zeroRun >= ch.silenceLimit) {
        ch.active = false;
        return goIdle(ch, frame);
    }
    return true;
}

void detect(ChannelProcessor& ch, double x, SubSampleFrame& frame) {
    ch.upsampler.run(ch.inputGain * finiteInput(x), frame.v);

    double side = 0;
    const uint32_t n = ch.subSamples;
    if (ch.bypass) {
        // No detection; zeros keep the linked modes from combining stale entries.
        for (uint32_t i = 0; i < n; ++i) frame.v[8 + i] = 0;
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            const double s = ch.useHighPass
                                 ? ch.sidechainHighPass[1].run(ch.sidechainHighPass[0].run(frame.v[i]))
                                 : ch.sidechainShelf.run(frame.v[i]);
            const double v = ch.rectifierLowPass.run(s < 0 ? -s : s);
            frame.v[8 + i] = ch.detectorGain * ch.peakEnvelope.run(v);
            side = s;
        }
    }
    if (!ch.meterShowsGain) feedInputMeter(ch, side);
}

bool runDetector(ChannelProcessor& ch, double x, SubSampleFrame& frame) {
    if (!passGate(ch, x, frame)) return false;
    detect(ch, x, frame);
    return true;
}
