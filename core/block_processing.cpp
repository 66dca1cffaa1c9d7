// Audio blocks: the changes and every sample through the engine under one hold
// of the lock.
#include "effect_core.h"

EffectCore::Block::Block(EffectCore& core) : core(core) {
    core.lock.lock();
    core.applyDeferred();
}

EffectCore::Block::~Block() { core.lock.unlock(); }

void EffectCore::Block::process(const float* const inputs[2], float* const outputs[2], int32_t frames) {
    core.processHeld(inputs, outputs, frames);
}

void EffectCore::Block::process(const double* const inputs[2], double* const outputs[2], int32_t frames) {
    core.processHeld(inputs, outputs, frames);
}

void EffectCore::applyOffline(bool nowOffline) {
    const bool previous = offline.exchange(nowOffline);
    // Offline rendering began or ended: re-evaluate the oversampling factor.
    if (previous != nowOffline && parameter(kRender8x).valueIndex() != 0)
        applyParameter(kOversampling, static_cast<float>(parameter(kOversampling).normalized()));
}

namespace {
// Frames of float blocks converted at a time; the engine works in doubles.
constexpr int32_t kChunkFrames = 256;

void processSamples(StereoEngine& engine, const float* const* inputs, float* const* outputs, int32_t sampleFrames) {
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

void processSamples(StereoEngine& engine, const double* const* inputs, double* const* outputs, int32_t sampleFrames) {
    processBlock(engine, inputs[0], inputs[1], outputs[0], outputs[1], static_cast<uint32_t>(sampleFrames));
}
}  // namespace

template <typename Sample>
void EffectCore::processHeld(const Sample* const inputs[2], Sample* const outputs[2], int32_t frames) {
    // Without frames no channel pointer is read at all.
    if (frames <= 0 || !inputs || !outputs) return;
    if (!inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;
    // The engine reads both inputs of a frame before it writes its outputs, so the
    // host may process in place.
    processSamples(engine, inputs, outputs, frames);
}
