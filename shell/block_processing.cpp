// Audio blocks: the process-level check, then every sample through the engine
// under one hold of the lock.
#include <mutex>

#include "plugin.h"

void plugin::checkProcessLevel() {
    const int32_t level = getCurrentProcessLevel();
    const int32_t previous = processLevel.exchange(level);
    if (previous == level || parameter(kRender8x).valueIndex() == 0) return;
    // Offline rendering began or ended: re-evaluate the oversampling factor.
    if ((previous == kVstProcessLevelOffline) != (level == kVstProcessLevelOffline))
        setParameter(kOversampling, static_cast<float>(parameter(kOversampling).normalized()));
}

namespace {
// Frames of float blocks converted at a time; the engine works in doubles.
constexpr int32_t kChunkFrames = 256;

void processSamples(StereoEngine& engine, float* const* inputs, float* const* outputs, int32_t sampleFrames) {
    double left[kChunkFrames], right[kChunkFrames];
    for (int32_t start = 0; start < sampleFrames; start += kChunkFrames) {
        const int32_t n = sampleFrames - start < kChunkFrames ? sampleFrames - start : kChunkFrames;
        for (int32_t i = 0; i < n; ++i) {
            left[i] = static_cast<double>(inputs[0][start + i]);
            right[i] = static_cast<double>(inputs[1][start + i]);
        }
        processBlock(engine, left, right, left, right, static_cast<uint32_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            outputs[0][start + i] = static_cast<float>(left[i]);
            outputs[1][start + i] = static_cast<float>(right[i]);
        }
    }
}

void processSamples(StereoEngine& engine, double* const* inputs, double* const* outputs, int32_t sampleFrames) {
    processBlock(engine, inputs[0], inputs[1], outputs[0], outputs[1], static_cast<uint32_t>(sampleFrames));
}
}  // namespace

template <typename Sample>
void plugin::processBlock(Sample** inputs, Sample** outputs, int32_t sampleFrames) {
    checkProcessLevel();
    std::lock_guard<os::RecursiveLock> hold(lock);
    // Without frames no channel pointer is read at all.
    if (sampleFrames <= 0 || !inputs || !outputs) return;
    if (!inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;
    // The engine reads both inputs of a frame before it writes its outputs, so the
    // host may process in place.
    processSamples(engine, inputs, outputs, sampleFrames);
}

void plugin::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    processBlock(inputs, outputs, sampleFrames);
}

void plugin::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) {
    processBlock(inputs, outputs, sampleFrames);
}
