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
