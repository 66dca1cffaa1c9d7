#include <new>

#include "saturation.h"
#include "stereo_engine.h"

StereoEngine::StereoEngine() {
    // Channel 0 first: the order fixes which noise seeds each source receives.
    for (ChannelProcessor& ch : channels)
        if (!initChannelProcessor(ch)) throw std::bad_alloc();
}

bool takeClipFlags(StereoEngine& engine) {
    const bool first = takeClipFlags(engine.channels[0]);
    const bool second = usesBothChannels(engine.stereoMode.load()) && takeClipFlags(engine.channels[1]);
    return first || second;
}

namespace {
// The frames of both channels for one sample; once a stage has run in lanes they
// are held in lanes.
struct BothFrames {
    SubSampleFrame a, b;
    FrameLanes lanes;
    bool inLanes = false;
};

// The detectors of the channels whose gates are open: in lanes when both are.
void detectBoth(ChannelProcessor& ch0, ChannelProcessor& ch1, bool open0, bool open1, double x0, double x1,
                BothFrames& f) {
    if (open0 && open1 && sameDetectorPaths(ch0, ch1)) {
        detectPair(ch0, ch1, x0, x1, f.lanes);
        f.inLanes = true;
        return;
    }
    if (open0) detect(ch0, x0, f.a);
    if (open1) detect(ch1, x1, f.b);
}

// Both channels' detector entries replaced by link(channel 0's, channel 1's).
template <typename Link>
void linkDetectors(BothFrames& f, uint32_t n, Link link) {
    for (uint32_t i = 8; i < 8 + n; ++i) {
        if (f.inLanes) {
            f.lanes.v[i] = Lanes::both(link(f.lanes.v[i].first(), f.lanes.v[i].second()));
        } else {
            const double linked = link(f.a.v[i], f.b.v[i]);
            f.a.v[i] = linked;
            f.b.v[i] = linked;
        }
    }
}

void runBothOutputStages(ChannelProcessor& ch0, ChannelProcessor& ch1, BothFrames& f, double& out0, double& out1) {
    const uint32_t n = ch0.subSamples;
    if (sameOutputPaths(ch0, ch1)) {
        if (!f.inLanes) toLanes(f.a, f.b, n, f.lanes);
        runOutputStagePair(ch0, ch1, f.lanes, out0, out1);
    } else {
        if (f.inLanes) fromLanes(f.lanes, n, f.a, f.b);
        out0 = runOutputStage(ch0, f.a);
        out1 = runOutputStage(ch1, f.b);
    }
}

// A signal that rides along a channel's resampling pair without any processing,
// so that it keeps the same delay (and gets that channel's dither).
double resampleOnly(ChannelProcessor& ch, double x, SubSampleFrame& frame) {
    ch.upsampler.run(finiteInput(x), frame.v);
    return ch.downsampler.run(frame.v);
}
}  // namespace

void processSample(StereoEngine& engine, double* outLeft, double* outRight, double inLeft,
                   double inRight) {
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
            BothFrames f;
            const bool openLeft = passGate(ch0, inLeft, f.a);
            const bool openRight = passGate(ch1, inRight, f.b);
            detectBoth(ch0, ch1, openLeft, openRight, inLeft, inRight, f);
            if (openLeft && openRight) {
                runBothOutputStages(ch0, ch1, f, *outLeft, *outRight);
                return;
            }
            *outLeft = openLeft ? runOutputStage(ch0, f.a) : inLeft;
            *outRight = openRight ? runOutputStage(ch1, f.b) : inRight;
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
            const double mid = (inLeft + inRight) * 0.5;
            const double side = (inLeft - inRight) * 0.5;
            BothFrames f;
            const bool activeMid = passGate(ch0, mid, f.a);
            const bool activeSide = passGate(ch1, side, f.b);
            detectBoth(ch0, ch1, activeMid, activeSide, mid, side, f);
            double m = mid, s = side;
            if (activeMid || activeSide) {
                linkDetectors(f, ch0.subSamples, [](double x, double y) { return x > y ? x : y; });
                runBothOutputStages(ch0, ch1, f, m, s);
            }
            if (engine.saturate) {
                *outLeft = applySaturation(ch0.satDrive, ch0.satClipped, m + s);
                *outRight = applySaturation(ch1.satDrive, ch1.satClipped, m - s);
            } else {
                *outLeft = m + s;
                *outRight = m - s;
            }
            return;
        }
        default: {  // kModeStereo
            BothFrames f;
            const bool activeLeft = passGate(ch0, inLeft, f.a);
            const bool activeRight = passGate(ch1, inRight, f.b);
            if (!activeLeft && !activeRight) {
                *outLeft = inLeft;
                *outRight = inRight;
                return;
            }
            detectBoth(ch0, ch1, activeLeft, activeRight, inLeft, inRight, f);
            linkDetectors(f, ch0.subSamples, [](double x, double y) { return (x + y) * 0.5; });
            runBothOutputStages(ch0, ch1, f, *outLeft, *outRight);
            const double g = ch0.limiter.gain < ch1.limiter.gain ? ch0.limiter.gain : ch1.limiter.gain;
            ch0.limiter.gain = g;
            ch1.limiter.gain = g;
            return;
        }
    }
}
