/*
 * Sets up a strip for four sub-samples at 44.1 kHz, hence the 176400, returns its units to rest,
 * and takes one sample through detector and output stage. A strip needs initChannelProcessor
 * before processChannel.
 */
#include "channel_processor.h"

#include "stereo_engine.h"

void initChannelProcessor(ChannelProcessor& ch) {
    initUpsampler(ch.upsampler, 4);
    ch.downsampler = designDownsampler(4, 20);
    const HighPassPair pair = designHighPassPair(100, 176400);
    ch.sidechainHighPass[0] = pair.first;
    ch.sidechainHighPass[1] = pair.second;
    ch.sidechainShelf = designSidechainShelf(176400);
    ch.rectifierLowPass = designBesselLowPass(0.125);
    // Without the alpha flag the 0.125 goes unused and the smoother sits at the faster speed, 250
    // / 44100 = 0.00567.
    ch.peakEnvelope = designEnvelope(false, 250.0 / 44100, 25.0 / 44100, 0.125);
    ch.gainEnvelope = designEnvelope(false, 25.0 / 44100, 5.0 / 44100, 0.125);
    copyCurveDesign(ch.curve, designCurve(1, 1, 2));
    initLimiter(ch.limiter);
    // Flat until the mid-scoop setting arrives, which happens before the first sample.
    ch.scoopWet = designMidScoop(0, 176400);
    ch.scoopDry = designMidScoop(0, 176400);
    ch.meterLowPass = designMeterLowPass(44100);
    // Every history at its rest level.
    reset(ch);
}

void reset(ChannelProcessor& ch) {
    auto rest = [](double level, auto& unit) { restUnit(unit, level); };
    ChannelProcessor::detectorUnits(rest, ch);
    ChannelProcessor::outputUnits(rest, ch);
}

double processChannel(ChannelProcessor& ch, double x) {
    SubSampleFrame frame;
    if (!runDetector(ch, x, frame)) return x;
    return runOutputStage(ch, frame);
}

bool takeClipFlags(ChannelProcessor& ch) {
    // Both exchanges run before the ||; inside it, a set overRange would skip the second and leave
    // satClipped latched.
    const bool over = ch.curve.overRange.exchange(false);
    const bool clipped = ch.satClipped.exchange(false);
    return over || clipped;
}
