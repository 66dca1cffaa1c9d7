#pragma once
// The LV2 plug-in instance: the effect core behind LV2's port interface. run()
// applies the parameters whose port changed, takes the freewheeling port as the
// offline process level, and reports the latency and the meters through output
// ports.
#include <cstdint>

#include "effect_core.h"
#include "ports.h"

class PeltaLv2 {
public:
    // rate: within EffectCore's range (instantiate refuses others).
    explicit PeltaLv2(double rate);

    void connect(uint32_t port, void* data);
    // Clears every history, as VST2 resume does. The latency port is written here,
    // when it is connected and in every run.
    void activate();
    // Any frame count, 0 included; no allocation, no system call, and the core's
    // lock taken once, whatever changed.
    void run(uint32_t frames);

    // The core, for tests.
    EffectCore& effectCore() { return core; }

private:
    float read(uint32_t port) const { return ports[port] ? *ports[port] : 0.0f; }
    void write(uint32_t port, float value) {
        if (ports[port]) *ports[port] = value;
    }
    void writeLatency() { write(lv2port::kLatency, static_cast<float>(EffectCore::kLatencyFrames)); }
    void applyChangedControls(EffectCore::Block& block);

    EffectCore core;
    float* ports[lv2port::kNumPorts] = {};
    // The port values last applied; NaN before the first run.
    float applied[lv2port::kParameterPorts];
    float appliedMeterSource;
    const uint32_t clipHoldFrames;
    uint32_t clipFramesLeft = 0;
};
