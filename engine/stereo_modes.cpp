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
// Both channels' detector entries replaced by link(channel 0's, channel 1's).
template <typename Link>
void linkDetectors(SubSampleFrame& a, SubSampleFrame& b, uint32_t n, Link link) {
    for (uint32_t i = 8; i < 8 + n; ++i) {
        const double linked = link(a.v[i], b.v[i]);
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

// One frame, one strip after the other: every frame of the one-strip modes, and
// the frames of the paired modes that do not run paired.
void processFrameAlone(StereoEngine& engine, double* outLeft, double* outRight, double inLeft, double inRight) {
    ChannelProcessor& ch0 = engine.channels[0];
    ChannelProcessor& ch1 = engine.channels[1];
    SubSampleFrame a, b;
    switch (engine.stereoMode.load()) {
        case kModeMonoLeft: {
            const double y = processChannel(ch0, inLeft);
            *outLeft = y;
            *outRight = y;
            return;
        }
        case kModeDualMono: {
            *outLeft = processChannel(ch0, DualMonoPolicy::first(inLeft, inRight));
            *outRight = processChannel(ch1, DualMonoPolicy::second(inLeft, inRight));
            return;
        }
        case kModeRightKeyed: {
            if (!runDetector(ch0, inRight, a)) {
                *outLeft = inLeft;
                *outRight = inLeft;
                return;
            }
            // The left audio replaces the key's sub-samples; the key's detector values stay.
            ch1.upsampler.run(finiteInput(inLeft), a.v);
            const double y = runOutputStage(ch0, a, ch1.upsampler);
            *outLeft = y;
            *outRight = y;
            return;
        }
        case kModeMid: {
            const double m = processChannel(ch0, (inLeft + inRight) * 0.5);
            const double s = resampleOnly(ch1, (inLeft - inRight) * 0.5, b);
            *outLeft = m + s;
            *outRight = m - s;
            return;
        }
        case kModeSide: {
            const double s = processChannel(ch0, (inLeft - inRight) * 0.5);
            const double m = resampleOnly(ch1, (inLeft + inRight) * 0.5, b);
            *outLeft = s + m;
            *outRight = m - s;
            return;
        }
        case kModeMidSide: {
            const double mid = MidSidePolicy::first(inLeft, inRight);
            const double side = MidSidePolicy::second(inLeft, inRight);
            const bool activeMid = runDetector(ch0, mid, a);
            const bool activeSide = runDetector(ch1, side, b);
            double m = mid, s = side;
            if (activeMid || activeSide) {
                linkDetectors(a, b, ch0.subSamples, MidSidePolicy::link<double>);
                m = runOutputStage(ch0, a);
                s = runOutputStage(ch1, b);
            }
            if (engine.saturate) {
                *outLeft = applySaturation(ch0.satDrive, ch0.satClipped, decodeLeft(m, s));
                *outRight = applySaturation(ch1.satDrive, ch1.satClipped, decodeRight(m, s));
            } else {
                *outLeft = decodeLeft(m, s);
                *outRight = decodeRight(m, s);
            }
            return;
        }
        default: {  // kModeStereo
            const bool activeLeft = runDetector(ch0, StereoPolicy::first(inLeft, inRight), a);
            const bool activeRight = runDetector(ch1, StereoPolicy::second(inLeft, inRight), b);
            if (!activeLeft && !activeRight) {
                *outLeft = inLeft;
                *outRight = inRight;
                return;
            }
            linkDetectors(a, b, ch0.subSamples, StereoPolicy::link<double>);
            *outLeft = runOutputStage(ch0, a);
            *outRight = runOutputStage(ch1, b);
            const double g = linkedGain(ch0.limiter.gain, ch1.limiter.gain);
            ch0.limiter.gain = g;
            ch1.limiter.gain = g;
            return;
        }
    }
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
