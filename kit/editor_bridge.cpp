/*
 * Passes each call of the editor straight on to the core it refers to and keeps no copy, so the
 * core must outlive the bridge; only the meter reading is repacked, into the editor's own type.
 */
#include "editor_bridge.h"

float CoreEditorBridge::parameterValue(int32_t index) { return core.getParameter(index); }

void CoreEditorBridge::parameterDisplay(int32_t index, char* text) { core.parameterDisplay(index, text); }

EditorEffect::MeterReading CoreEditorBridge::meterReading() {
    const EffectCore::MeterReading reading = core.meterReading();
    return {reading.level, reading.limiterActivity};
}

bool CoreEditorBridge::takeClipFlags() { return core.takeClipFlags(); }

void CoreEditorBridge::setMeterShowsGain(bool showsGain) { core.setMeterShowsGain(showsGain); }

os::RecursiveLock& CoreEditorBridge::effectLock() { return core.effectLock(); }
