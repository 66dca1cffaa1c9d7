#include <atomic>

#include "paired_strips.h"

namespace {
bool processorRunsAvx2() {
#if defined(PELTA_HAVE_AVX2_PATH)
    // The builtin also asks whether the system saves the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// Chosen once per process, from the processor's features.
std::atomic<int32_t>& pathInUse() {
    static std::atomic<int32_t> path{static_cast<int32_t>(processorRunsAvx2() ? LanePath::avx2 : LanePath::baseline)};
    return path;
}
}  // namespace

bool lanePathAvailable(LanePath path) { return path == LanePath::baseline || processorRunsAvx2(); }

void useLanePath(LanePath path) {
    if (lanePathAvailable(path)) pathInUse().store(static_cast<int32_t>(path), std::memory_order_relaxed);
}

LanePath lanePathInUse() { return static_cast<LanePath>(pathInUse().load(std::memory_order_relaxed)); }

uint32_t processPairedFrames(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                             double* outRight, uint32_t frames) {
#if defined(PELTA_HAVE_AVX2_PATH)
    if (lanePathInUse() == LanePath::avx2)
        return processPairedFramesAvx2(engine, inLeft, inRight, outLeft, outRight, frames);
#endif
    return processPairedFramesBaseline(engine, inLeft, inRight, outLeft, outRight, frames);
}
