#include "stereo_engine.h"

void setStereoMode(StereoEngine& engine, int32_t mode) {
    engine.stereoMode.store(mode);
    // Side and M/S saturate once, after decoding, if at all.
    const bool here = engine.saturate && mode != kModeSide && mode != kModeMidSide;
    for (ChannelProcessor& ch : engine.channels) ch.saturateHere = here;
}
