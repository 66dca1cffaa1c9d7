/*
 * Picks the build of the paired-strip code that suits the processor and forwards each block of
 * frames to it. The choice is held in one process-wide atomic, set to the widest usable path on
 * first use and replaceable later through `useLanePath`.
 */
#include <atomic>

#include "paired_strips.h"

namespace {
bool processorRuns(LanePath path) {
    if (path == LanePath::baseline) return true;
#if defined(PELTA_HAVE_WIDE_PATHS)
    // The builtins also ask whether the system saves the wide registers.
    __builtin_cpu_init();
    if (path == LanePath::avx2) return __builtin_cpu_supports("avx2");
    // Both features are needed: the lanes are 128 bits wide, and AVX-512 instructions at that
    // width come with the VL extension.
    if (path == LanePath::avx512) return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
#endif
    return false;
}

LanePath widestPath() {
    if (processorRuns(LanePath::avx512)) return LanePath::avx512;
    if (processorRuns(LanePath::avx2)) return LanePath::avx2;
    return LanePath::baseline;
}

// Chosen once per process, from the processor's features.
std::atomic<int32_t>& pathInUse() {
    // A function-local static is initialised once, even when several threads arrive together.
    static std::atomic<int32_t> path{static_cast<int32_t>(widestPath())};
    return path;
}
}  // namespace

bool lanePathAvailable(LanePath path) { return processorRuns(path); }

const char* lanePathName(LanePath path) {
    switch (path) {
        case LanePath::avx2: return "avx2";
        case LanePath::avx512: return "avx512";
        default: return "baseline";
    }
}

// An unavailable path is ignored and the current one stays. Relaxed order is enough because the
// value stands alone and publishes no other data.
void useLanePath(LanePath path) {
    if (lanePathAvailable(path)) pathInUse().store(static_cast<int32_t>(path), std::memory_order_relaxed);
}

LanePath lanePathInUse() { return static_cast<LanePath>(pathInUse().load(std::memory_order_relaxed)); }

uint32_t processPairedFrames(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                             double* outRight, uint32_t frames) {
#if defined(PELTA_HAVE_WIDE_PATHS)
    // The path is read once per call, so a change takes effect from the next block, never inside
    // one.
    switch (lanePathInUse()) {
        case LanePath::avx512: return processPairedFramesAvx512(engine, inLeft, inRight, outLeft, outRight, frames);
        case LanePath::avx2: return processPairedFramesAvx2(engine, inLeft, inRight, outLeft, outRight, frames);
        default: break;
    }
#endif
    return processPairedFramesBaseline(engine, inLeft, inRight, outLeft, outRight, frames);
}
