#pragma once
// The editor's view of an effect core, for formats whose editor runs beside the
// effect: values, display texts, meters, clip flags and the lock come from the
// core; the adapter adds the gestures, which reach its host.
#include "editor_effect.h"
#include "effect_core.h"

class CoreEditorBridge : public EditorEffect {
public:
    explicit CoreEditorBridge(EffectCore& core) : core(core) {}

    float parameterValue(int32_t index) override;
    void parameterDisplay(int32_t index, char* text) override;
    MeterReading meterReading() override;
    bool takeClipFlags() override;
    void setMeterShowsGain(bool showsGain) override;
    os::RecursiveLock& effectLock() override;

protected:
    ~CoreEditorBridge() = default;

private:
    EffectCore& core;
};
