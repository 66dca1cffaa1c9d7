/*
 * Keeps one process-wide atomic counter; relaxed order suffices, since the count guards no other
 * data.
 */
#include "noise.h"

#include <atomic>

namespace {
std::atomic<int32_t> noiseSeedCounter{0};
}

// Returns the value before the increment: at 0 it gives 0 and leaves 1.
int32_t takeNoiseSeed() { return noiseSeedCounter.fetch_add(1, std::memory_order_relaxed); }

void skipNoiseSeeds(int32_t count) { noiseSeedCounter.fetch_add(count, std::memory_order_relaxed); }

int32_t noiseSeedCounterValue() { return noiseSeedCounter.load(std::memory_order_relaxed); }

void setNoiseSeedCounterForTest(int32_t value) {
    noiseSeedCounter.store(value, std::memory_order_relaxed);
}
