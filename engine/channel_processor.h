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

// One complete compressor strip. Both channels of an engine always hold the
// same settings; only their running state differs.
struct ChannelProcessor {
    Upsampler upsampler;
    Downsampler downsampler;
    Biquad sidechainHighPass[2];
    Biquad sidechainShelf;
    Biquad rectifierLowPass;
    EnvelopeFollower peakEnvelope;
    EnvelopeFollower gainEnvelope;
    GainCurve curve;
    double satDrive = 3.981;
    Relaxed<bool> satClipped{false};
    Limiter limiter;
    ScoopEq scoopWet;
    ScoopEq scoopDry;
    Biquad meterLowPass;
    Relaxed<double> meterValue{0.0};
    bool meterShowsGain = true;
    double detectorGain = 1;
    bool scoopOn = false;
    bool saturateHere = true;
    uint32_t silenceLimit = 44100;
    uint32_t subSamples = 4;
    double wetGain = 1;
    double dryGain = 0;
    double inputGain = 1;
    bool useHighPass = true;
    bool bypass = false;
    bool limitPre = true;
    bool limitPost = false;
    uint32_t zeroRun = 0;
    bool active = false;
};

// A host sample that is not finite, or so large that the cubic segment would
// overflow, would poison every history it enters; it reaches an upsampler as 0.
inline double finiteInput(double x) { return (x < 0 ? -x : x) <= 1e30 ? x : 0.0; }
inline Lanes finiteInput(Lanes x) { return select(magnitude(x) <= Lanes::both(1e30), x, Lanes::both(0)); }

// The input meter shows the side-chain signal 16 dB up (10^0.8).
constexpr double kInputMeterGain = 6.309573444801933;

// Builds the strip in its construction state; the order fixes the noise seeds.
// Returns false when the upsampler's table cannot be allocated.
bool initChannelProcessor(ChannelProcessor& ch);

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
