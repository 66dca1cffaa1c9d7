/*
 * Sets the stereo mode and whether each strip saturates.
 */
#include "stereo_engine.h"

void setStereoMode(StereoEngine& engine, int32_t mode) {
    engine.stereoMode.store(mode);
    // False for M/S, which saturates after decoding.
    const bool here = engine.saturate && stereoModeRow(mode).saturation == Saturation::inStrip;
    for (ChannelProcessor& ch : engine.channels) ch.saturateHere = here;
}
