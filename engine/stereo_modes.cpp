#include "paired_strips.h"
#include "saturation.h"
#include "stereo_engine.h"
#include "stereo_mode_policies.h"

StereoEngine::StereoEngine() {
    // Channel 0 first: the order fixes which noise seeds each source receives.
    for (ChannelProcessor& ch : channels) initChannelProcessor(ch);
}

bool takeClipFlags(StereoEngine& engine) {
    const bool first = takeClipFlags(engine.channels[0]);
    const bool second = usesBothChannels(engine.stereoMode.load()) && takeClipFlags(engine.channels[1]);
    return first || second;
}

namespace {
// Both channels' detector entries replaced by their link.
void linkFrames(DetectorLink link, SubSampleFrame& a, SubSampleFrame& b, uint32_t n) {
    for (uint32_t i = 8; i < 8 + n; ++i) {
        const double linked = linkDetectors(link, a.v[i], b.v[i]);
        a.v[i] = linked;
        b.v[i] = linked;
    }
}

// A signal that rides along a channel's resampling pair without any processing,
// so that it keeps the same delay (and gets that channel's dither).
double resampleOnly(ChannelProcessor& ch, double x, SubSampleFrame& frame) {
    ch.upsampler.run(finiteInput(x), frame.v);
    return ch.downsampler.run(frame.v);
}

// The strips' outputs for one frame, one strip after the other; an idle strip
// gives its input back.
StereoPair stripOutputs(const StereoModeRow& row, ChannelProcessor& ch0, ChannelProcessor& ch1, double x0,
                        double x1, double left) {
    SubSampleFrame a, b;
    switch (row.secondStrip) {
        case SecondStrip::none: return {processChannel(ch0, x0), 0};
        case SecondStrip::resampledOnly: {
            const double y0 = processChannel(ch0, x0);
            return {y0, resampleOnly(ch1, x1, b)};
        }
        case SecondStrip::carriesTheAudio: {
            if (!runDetector(ch0, x0, a)) return {left, 0};
            // The audio replaces the key's sub-samples; the key's detector values stay.
            ch1.upsampler.run(finiteInput(x1), a.v);
            return {runOutputStage(ch0, a, ch1.upsampler), 0};
        }
        default: break;
    }
    if (row.link == DetectorLink::none) return {processChannel(ch0, x0), processChannel(ch1, x1)};
    const bool active0 = runDetector(ch0, x0, a);
    const bool active1 = runDetector(ch1, x1, b);
    if (!active0 && !active1) return {x0, x1};
    linkFrames(row.link, a, b, ch0.subSamples);
    const StereoPair y{runOutputStage(ch0, a), runOutputStage(ch1, b)};
    if (row.linksLimiters) {
        const double g = linkedGain(ch0.limiter.gain, ch1.limiter.gain);
        ch0.limiter.gain = g;
        ch1.limiter.gain = g;
    }
    return y;
}

// One frame, one strip after the other: every frame of the one-strip modes, and
// the frames of the paired modes that do not run paired.
void processFrameAlone(StereoEngine& engine, double* outLeft, double* outRight, double inLeft, double inRight) {
    ChannelProcessor& ch0 = engine.channels[0];
    ChannelProcessor& ch1 = engine.channels[1];
    const StereoModeRow& row = stereoModeRow(engine.stereoMode.load());
    const double x0 = stripInput(row.first, inLeft, inRight), x1 = stripInput(row.second, inLeft, inRight);
    const StereoPair y = stripOutputs(row, ch0, ch1, x0, x1, inLeft);
    StereoPair out = outputPair(row.output, y.left, y.right);
    if (row.saturation == Saturation::afterDecoding && engine.saturate) {
        out.left = applySaturation(ch0.satDrive, ch0.satClipped, out.left);
        out.right = applySaturation(ch1.satDrive, ch1.satClipped, out.right);
    }
    *outLeft = out.left;
    *outRight = out.right;
}
}  // namespace

void processBlock(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                  double* outRight, uint32_t frames) {
    const ChannelProcessor& ch0 = engine.channels[0];
    const ChannelProcessor& ch1 = engine.channels[1];
    // The modes that run both strips are the ones that can pair them.
    const bool pairs = usesBothChannels(engine.stereoMode.load());
    for (uint32_t i = 0; i < frames;) {
        // Silence on two idle channels stays with the one-strip path's idle step.
        const bool idle = !ch0.active && !ch1.active && inLeft[i] == 0 && inRight[i] == 0;
        const uint32_t paired = !pairs || idle ? 0
                                               : processPairedFrames(engine, inLeft + i, inRight + i, outLeft + i,
                                                                     outRight + i, frames - i);
        if (paired != 0) {
            i += paired;
            continue;
        }
        // Both inputs are read before the outputs are written, so a host may process in place.
        const double left = inLeft[i], right = inRight[i];
        processFrameAlone(engine, outLeft + i, outRight + i, left, right);
        ++i;
    }
}

void processSample(StereoEngine& engine, double* outLeft, double* outRight, double inLeft, double inRight) {
    processBlock(engine, &inLeft, &inRight, outLeft, outRight, 1);
}
