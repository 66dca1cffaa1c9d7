#pragma once
#include <cstdint>

#include "stereo_engine.h"

// In the modes whose two strips run side by side (two mono channels, mid/side,
// stereo) both strips hold the same settings, so while both gates stay open
// their work runs in two lanes, with each strip's state loaded once for a run of
// frames and stored back after it. Processes the frames from the start of the
// block for which that holds and returns how many; 0 when the first frame takes
// the one-strip-at-a-time path instead (a gate idle or closing, a lone open frame,
// bypass, another mode).
// Takes the widest path the processor can run (chosen once per process).
uint32_t processPairedFrames(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                             double* outRight, uint32_t frames);

// The paths: the baseline's two SSE2 lanes (or plain doubles), and the same
// lanes in AVX2's and in AVX-512's encodings where the build has those paths.
uint32_t processPairedFramesBaseline(StereoEngine& engine, const double* inLeft, const double* inRight,
                                     double* outLeft, double* outRight, uint32_t frames);
uint32_t processPairedFramesAvx2(StereoEngine& engine, const double* inLeft, const double* inRight,
                                 double* outLeft, double* outRight, uint32_t frames);
uint32_t processPairedFramesAvx512(StereoEngine& engine, const double* inLeft, const double* inRight,
                                   double* outLeft, double* outRight, uint32_t frames);

enum class LanePath : int32_t { baseline = 0, avx2 = 1, avx512 = 2 };
constexpr LanePath kLanePaths[] = {LanePath::baseline, LanePath::avx2, LanePath::avx512};
const char* lanePathName(LanePath path);
// Whether this build has the path and this processor can run it.
bool lanePathAvailable(LanePath path);
// The path processPairedFrames takes from now on; for tests, which run every
// available path and the baseline with the wider ones forced off. Ignored for a
// path that is not available.
void useLanePath(LanePath path);
LanePath lanePathInUse();
