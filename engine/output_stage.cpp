/*
 * Turns one channel's frame of sub-samples into one output sample: bypass returns the delayed
 * input, otherwise a StripChain over local buffers and the channel's state does the gain and mix.
 */
#include "channel_processor.h"
#include "strip_chain.h"

double runOutputStage(ChannelProcessor& ch, SubSampleFrame& frame, const Upsampler& audioSource) {
    if (ch.bypass) {
        // Lets the gain go on recovering toward unity during bypass.
        ch.limiter.relax();
        const double result = audioSource.delayedInput();
        if (ch.meterShowsGain) ch.meterValue.store(ch.meterLowPass.run(0.0));
        return result;
    }
    const StripMeters<double> meters{&ch.meterValue};
    return withFactor(ch.subSamples, [&](auto factor) {
        // The newest input is two samples ahead of the audio here: the limiter's look-ahead.
        double ahead = magnitude(ch.upsampler.newestInput());
        double wetPath[decltype(factor)::value], lastGain = 0, result;
        StripChain<double, decltype(factor)::value> chain(
            ch, stripSettings(ch), ch.satClipped, meters, {},
            {frame.v, nullptr, nullptr, frame.v + 8, wetPath, &ahead, &lastGain, &result});
        // Runs one frame and fills result through the pointer given above.
        chain.gainAndMix(1);
        return result;
    });
}
