#pragma once
#include <cstdint>

#include "channel_processor.h"
#include "stereo_mode_policies.h"
#include "strip_designs.h"
#include "relaxed.h"

// The two channel strips and the settings they share, held by value in the
// effect. It allocates nothing: every factor's tables are constants.
struct StereoEngine {
    ChannelProcessor channels[2];
    Relaxed<int32_t> stereoMode{6};
    bool saturate = true;
    int32_t ditherBits = 20;

    StereoEngine();
    StereoEngine(const StereoEngine&) = delete;
    StereoEngine& operator=(const StereoEngine&) = delete;
};

// Modes in which channel 1 runs its own detector and output stage, so that its
// meters and clip indicators count.
inline bool usesBothChannels(int32_t mode) { return stereoModeRow(mode).secondStrip == SecondStrip::whole; }

// Reads and clears the clip indicators of the channels in use; true if any was set.
bool takeClipFlags(StereoEngine& engine);

// A block of frames; the outputs may be the inputs (processing in place).
void processBlock(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                  double* outRight, uint32_t frames);
// One frame: processBlock of a single frame.
void processSample(StereoEngine& engine, double* outLeft, double* outRight, double inLeft,
                   double inRight);

void configureDetector(StereoEngine& engine, int32_t alpha, double sampleRate, double attack,
                       double release, double filterHz);
void setCurve(StereoEngine& engine, double threshold, double knee, double ratio);
void setMidScoop(StereoEngine& engine, double gain, double hostRate);
void setStereoMode(StereoEngine& engine, int32_t mode);
// Returns false, changing nothing, for a factor other than 1, 2, 4 and 8.
bool setOversampling(StereoEngine& engine, int32_t factor);

// The output stage's settings, on both channels.
// Saturation at `drive`, or none when drive is 0 (the channels keep their drive).
void setSaturation(StereoEngine& engine, double drive);
// The limiter's ceiling and the level it starts pulling at.
void setLimiter(StereoEngine& engine, double ceiling, double threshold);
// The wet path's gain (carrying the make-up) and the dry fraction.
void setMix(StereoEngine& engine, double wetGain, double dryGain);
void setInputGain(StereoEngine& engine, double gain);
// Where the limiter runs: before the saturation, after it, or (neither) off.
void setLimiterPosition(StereoEngine& engine, bool pre, bool post);
void setBypass(StereoEngine& engine, bool bypass);
// The dither's word length in bits.
void setDitherBits(StereoEngine& engine, int32_t bits);
