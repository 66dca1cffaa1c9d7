#include <optional>

#include "channel_processor.h"
#include "saturation.h"

double runOutputStage(ChannelProcessor& ch, SubSampleFrame& frame, const Upsampler& audioSource) {
    double result;
    double meterGain = 0;
    if (ch.bypass) {
        ch.limiter.relax();
        result = audioSource.delayedInput();
    } else {
        // The newest input is two samples ahead of the audio here: the limiter's look-ahead.
        const double ahead = ch.upsampler.newestInput();
        const double u = ahead < 0 ? -ahead : ahead;
        double out[8];
        const uint32_t n = ch.subSamples;
        for (uint32_t i = 0; i < n; ++i) {
            double a = frame.v[i];
            const double g = staticGain(ch.curve, frame.v[8 + i]);
            // The follower tracks the reduction 2 - g: attack plus release toward more.
            meterGain = 2 - ch.gainEnvelope.run(2 - g);
            double y = a * meterGain;
            if (ch.saturateHere) y = applySaturation(ch.satDrive, ch.satClipped, y);
            if (ch.limitPre) y = ch.limiter.run(u * g, y);
            if (ch.scoopOn) {
                y = ch.scoopWet.run(y);
                if (ch.dryGain != 0) a = ch.scoopDry.run(a);
            }
            double o = ch.wetGain * y + ch.dryGain * a;
            if (ch.limitPost) {
                o = ch.limiter.run(u * (ch.wetGain * g + ch.dryGain), o);
            } else if (!ch.limitPre) {
                ch.limiter.relax();
            }
            out[i] = o;
        }
        result = ch.downsampler.run(out);
    }
    if (ch.meterShowsGain) ch.meterValue.store(ch.meterLowPass.run(meterGain));
    return result;
}

void runOutputStagePair(ChannelProcessor& first, ChannelProcessor& second, const FrameLanes& frame,
                        double& firstOut, double& secondOut) {
    const Lanes u = magnitude(Lanes(first.upsampler.newestInput(), second.upsampler.newestInput()));
    GainCurveLanes curve(first.curve, second.curve);
    EnvelopeLanes envelope(first.gainEnvelope, second.gainEnvelope);
    const Lanes drive(first.satDrive, second.satDrive);
    const Lanes wet(first.wetGain, second.wetGain), dry(first.dryGain, second.dryGain);
    std::optional<ScoopLanes> scoopWet, scoopDry;
    if (first.scoopOn) {
        scoopWet.emplace(first.scoopWet, second.scoopWet);
        if (first.dryGain != 0) scoopDry.emplace(first.scoopDry, second.scoopDry);
    }
    Limiter& firstLimiter = first.limiter;
    Limiter& secondLimiter = second.limiter;
    Lanes out[8];
    Lanes meterGain = Lanes::both(0);
    const uint32_t n = first.subSamples;
    for (uint32_t i = 0; i < n; ++i) {
        Lanes a = frame.v[i];
        const Lanes g = curve.staticGain(frame.v[8 + i]);
        meterGain = Lanes::both(2) - envelope.run(Lanes::both(2) - g);
        Lanes y = a * meterGain;
        if (first.saturateHere) y = applySaturation(drive, first.satClipped, second.satClipped, y);
        if (first.limitPre) {
            const Lanes level = u * g;
            y = runLimiters(firstLimiter, secondLimiter, level, y);
        }
        if (scoopWet) {
            y = scoopWet->run(y);
            if (scoopDry) a = scoopDry->run(a);
        }
        Lanes o = wet * y + dry * a;
        if (first.limitPost) {
            const Lanes level = u * (wet * g + dry);
            o = runLimiters(firstLimiter, secondLimiter, level, o);
        } else if (!first.limitPre) {
            firstLimiter.relax();
            secondLimiter.relax();
        }
        out[i] = o;
    }
    envelope.store(first.gainEnvelope, second.gainEnvelope);
    if (scoopWet) scoopWet->store(first.scoopWet, second.scoopWet);
    if (scoopDry) scoopDry->store(first.scoopDry, second.scoopDry);
    const Lanes result = runDownsamplers(first.downsampler, second.downsampler, out);
    if (first.meterShowsGain) first.meterValue.store(first.meterLowPass.run(meterGain.first()));
    if (second.meterShowsGain) second.meterValue.store(second.meterLowPass.run(meterGain.second()));
    firstOut = result.first();
    secondOut = result.second();
}
