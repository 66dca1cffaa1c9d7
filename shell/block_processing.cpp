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

template <typename Sample>
void plugin::processBlock(Sample** inputs, Sample** outputs, int32_t sampleFrames) {
    checkProcessLevel();
    std::lock_guard<os::RecursiveLock> hold(lock);
    // Without frames no channel pointer is read at all.
    if (sampleFrames <= 0 || !inputs || !outputs) return;
    const Sample* inLeft = inputs[0];
    const Sample* inRight = inputs[1];
    Sample* outLeft = outputs[0];
    Sample* outRight = outputs[1];
    if (!inLeft || !inRight || !outLeft || !outRight) return;
    // Both inputs of a sample are read before its outputs are written, so the
    // host may process in place.
    for (int32_t i = 0; i < sampleFrames; ++i) {
        double left;
        double right;
        processSample(engine, &left, &right, static_cast<double>(inLeft[i]),
                      static_cast<double>(inRight[i]));
        outLeft[i] = static_cast<Sample>(left);
        outRight[i] = static_cast<Sample>(right);
    }
}

void plugin::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    processBlock(inputs, outputs, sampleFrames);
}

void plugin::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) {
    processBlock(inputs, outputs, sampleFrames);
}
