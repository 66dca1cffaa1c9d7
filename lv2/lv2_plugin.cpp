#include "lv2_plugin.h"

#include <cmath>
#include <limits>

PeltaLv2::PeltaLv2(double rate) : clipHoldFrames(static_cast<uint32_t>(rate * lv2port::kClipHoldSeconds)) {
    core.setSampleRate(rate);
    for (float& value : applied) value = std::numeric_limits<float>::quiet_NaN();
    appliedMeterSource = std::numeric_limits<float>::quiet_NaN();
}

// Hosts may read the latency after connecting or activating, before any run.
void PeltaLv2::connect(uint32_t port, void* data) {
    if (port >= lv2port::kNumPorts) return;
    ports[port] = static_cast<float*>(data);
    if (port == lv2port::kLatency) writeLatency();
}

void PeltaLv2::activate() {
    core.reset();
    writeLatency();
}

void PeltaLv2::run(uint32_t frames) {
    {
        EffectCore::Block block(core);
        applyChangedControls(block);
        block.setOffline(read(lv2port::kFreeWheeling) > 0.5f);
        const float* inputs[2] = {ports[lv2port::kInLeft], ports[lv2port::kInRight]};
        float* outputs[2] = {ports[lv2port::kOutLeft], ports[lv2port::kOutRight]};
        block.process(inputs, outputs, static_cast<int32_t>(frames));
    }

    writeLatency();
    const EffectCore::MeterReading reading = core.meterReading();
    write(lv2port::kMeterLevel, static_cast<float>(reading.level));
    write(lv2port::kLimiterActivity, static_cast<float>(reading.limiterActivity));
    // A clip stays on the port long enough for a UI that samples it now and then.
    if (core.takeClipFlags())
        clipFramesLeft = clipHoldFrames;
    else
        clipFramesLeft = clipFramesLeft > frames ? clipFramesLeft - frames : 0;
    write(lv2port::kClip, clipFramesLeft > 0 ? 1.0f : 0.0f);
}

// Only what changed since the last run reaches the core, through the same update
// groups as any other change. NaN is ignored as the core ignores it; values beyond
// a port's range, infinities among them, reach the core's clamping.
void PeltaLv2::applyChangedControls(EffectCore::Block& block) {
    for (int32_t i = 0; i < lv2port::kParameterPorts; ++i) {
        const float value = read(lv2port::parameterPort(i));
        if (std::isnan(value) || value == applied[i]) continue;
        applied[i] = value;
        block.setParameter(i, normalizedForPlain(kParameterDefinitions[i], value));
    }
    const float source = read(lv2port::kMeterShowsGain);
    if (!std::isnan(source) && source != appliedMeterSource) {
        appliedMeterSource = source;
        block.setMeterShowsGain(source > 0.5f);
    }
}
