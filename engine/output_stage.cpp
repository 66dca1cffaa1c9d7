/*
 * Runs one strip's frame through the output half of its chain, or in bypass returns the delayed
 * input.
 */
#include "channel_processor.h"
#include "strip_chain.h"

double runOutputStage(ChannelProcessor& ch, SubSampleFrame& frame, const Upsampler& audioSource) {
    if (ch.bypass) {
        ch.limiter.relax();
        const double result = audioSource.delayedInput();
        // Running the low-pass on zero lets the gain meter fall back gradually.
        if (ch.meterShowsGain) ch.meterValue.store(ch.meterLowPass.run(0.0));
        return result;
    }
    const StripSettings<double> settings = stripSettings(ch);
    const StripMeters<double> meters{&ch.meterValue};
    const IdleLane<double> alone;
    return withFactor(ch.subSamples, [&](auto factor) {
        StripChain<double, decltype(factor)::value> chain{ch, settings, ch.satClipped, meters, alone};
        // The newest input is two samples ahead of the audio here: the limiter's look-ahead.
        const double ahead = magnitude(ch.upsampler.newestInput());
        double wetPath[decltype(factor)::value], lastGain = 0, result;
        // Audio starts at v[0], detector values at v[8]: at factor 4, entries 0-3 and 8-11. No
        // links here: the stereo modes link strips around this call.
        chain.output(1, frame.v, frame.v + 8, wetPath, &ahead, &lastGain, &result, NoLink(), [](Limiter&) {});
        return result;
    });
}
