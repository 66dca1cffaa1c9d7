#pragma once
#include <cstdint>

#include "biquad.h"
#include "downsampler.h"
#include "envelope_follower.h"
#include "gain_curve.h"
#include "limiter.h"
#include "relaxed.h"
#include "scoop_eq.h"
#include "upsampler.h"

// Handed from the detector to the output stage for one input sample: entries
// 0..7 the audio sub-samples, 8..15 their detector values; the first N of each used.
struct SubSampleFrame {
    double v[16];
};

inline void clearFrame(SubSampleFrame& frame) {
    for (double& v : frame.v) v = 0;
}

// The units of one strip on its sample type: a double for one channel, lanes
// for both strips at once.
template <typename S>
struct StripUnits {
    UpsamplerOf<S> upsampler;
    DownsamplerOf<S> downsampler;
    BiquadOf<S> sidechainHighPass[2];
    BiquadOf<S> sidechainShelf;
    BiquadOf<S> rectifierLowPass;
    EnvelopeFollowerOf<S> peakEnvelope;
    EnvelopeFollowerOf<S> gainEnvelope;
    GainCurveOf<S> curve;
    LimiterOf<S> limiter;
    ScoopEqOf<S> scoopWet;
    ScoopEqOf<S> scoopDry;
    BiquadOf<S> meterLowPass;

    // f(rest level, the same unit of each strip) for the detector's units, and
    // for the rest of the strip's: what a reset, the lanes and an idle strip's
    // saving go through.
    template <typename F, typename... U>
    static void detectorUnits(F&& f, U&... u) {
        f(0.0, u.upsampler...);
        f(0.0, u.sidechainHighPass[0]...);
        f(0.0, u.sidechainHighPass[1]...);
        f(0.0, u.sidechainShelf...);
        f(0.0, u.rectifierLowPass...);
        f(0.0, u.peakEnvelope...);
    }
    template <typename F, typename... U>
    static void outputUnits(F&& f, U&... u) {
        // The gain stage's follower tracks 2 - g, and the limiter its gain: both 1 at rest.
        f(1.0, u.gainEnvelope...);
        f(0.0, u.curve...);
        f(1.0, u.limiter...);
        f(0.0, u.scoopWet...);
        f(0.0, u.scoopDry...);
        f(0.0, u.downsampler...);
        f(0.0, u.meterLowPass...);
    }
};

// The settings a strip's stages read, written by the configuration operations
// and the effect; the same in both channels.
struct ChannelSettings {
    double satDrive = 3.981;
    bool meterShowsGain = true;
    double detectorGain = 1;
    bool scoopOn = false;
    bool saturateHere = true;
    uint32_t subSamples = 4;
    double wetGain = 1;
    double dryGain = 0;
    double inputGain = 1;
    bool useHighPass = true;
    bool bypass = false;
    bool limitPre = true;
    bool limitPost = false;
};

// The silence gate: its limit and its running state.
struct SilenceGate {
    uint32_t silenceLimit = 44100;
    uint32_t zeroRun = 0;
    bool active = false;
};

// What the editor reads beside the units' own meters (the limiter's activity,
// the curve's overRange).
struct ChannelMeters {
    Relaxed<bool> satClipped{false};
    Relaxed<double> meterValue{0.0};
};

// One complete compressor strip: its units (designs and running state), its
// settings, its gate and its meters. Both channels of an engine always hold the
// same settings; only their running state differs.
struct ChannelProcessor : StripUnits<double>, ChannelSettings, SilenceGate, ChannelMeters {};

// A host sample that is not finite, or so large that the cubic segment would
// overflow, would poison every history it enters; it reaches an upsampler as 0.
template <typename S>
S finiteInput(S x) {
    return select(magnitude(x) <= 1e30, x, 0.0);
}

// The input meter shows the side-chain signal 16 dB up (10^0.8).
constexpr double kInputMeterGain = 6.309573444801933;

// Builds the strip in its construction state; the order fixes the noise seeds.
void initChannelProcessor(ChannelProcessor& ch);

// Clears the running state, keeps every setting and design.
void reset(ChannelProcessor& ch);

// The silence gate, upsampling and the side-chain detector for one input sample.
// False when the channel is idle; the frame is then all zeros. In bypass the
// detector entries are zeros.
bool runDetector(ChannelProcessor& ch, double x, SubSampleFrame& frame);

// runDetector in two parts: the gate, which does the idle actions and returns
// false when the channel is idle for x, and the detection of an open channel.
bool passGate(ChannelProcessor& ch, double x, SubSampleFrame& frame);
void detect(ChannelProcessor& ch, double x, SubSampleFrame& frame);

// Two strips whose detectors and output stages take the same paths, with the
// same number of sub-samples, can run them in two lanes. Settings written through
// the engine's operations are always the same in both channels.
inline bool sameDetectorPaths(const ChannelProcessor& a, const ChannelProcessor& b) {
    return a.subSamples == b.subSamples && a.upsampler.factor == a.subSamples &&
           b.upsampler.factor == b.subSamples && a.bypass == b.bypass && a.useHighPass == b.useHighPass;
}
inline bool sameOutputPaths(const ChannelProcessor& a, const ChannelProcessor& b) {
    return !a.bypass && !b.bypass && a.subSamples == b.subSamples && a.downsampler.factor == a.subSamples &&
           b.downsampler.factor == b.subSamples && a.saturateHere == b.saturateHere && a.limitPre == b.limitPre &&
           a.limitPost == b.limitPost && a.scoopOn == b.scoopOn && (a.dryGain != 0) == (b.dryGain != 0);
}

// Gain, saturation, limiter, scoop, mix and downsampling of one frame. In bypass
// the output is the input two samples back as held by `audioSource`, the
// upsampler that carried this frame's audio.
double runOutputStage(ChannelProcessor& ch, SubSampleFrame& frame, const Upsampler& audioSource);
inline double runOutputStage(ChannelProcessor& ch, SubSampleFrame& frame) {
    return runOutputStage(ch, frame, ch.upsampler);
}

// One input sample through the whole strip; an idle channel returns x unchanged.
double processChannel(ChannelProcessor& ch, double x);

// Reads and clears both clip indicators (curve over range, saturation clamp).
bool takeClipFlags(ChannelProcessor& ch);
