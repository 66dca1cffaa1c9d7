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
uint32_t processPairedFrames(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                             double* outRight, uint32_t frames);
