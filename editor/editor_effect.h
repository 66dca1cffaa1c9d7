#pragma once
// What the editor needs of the effect, and all it knows of it. Each plug-in
// format implements this over its own effect (or, where the editor runs apart
// from the effect, over what the host tells it), so the editor serves every
// format unchanged.
#include <cstdint>

#include "recursive_lock.h"

class EditorEffect {
public:
    // The parameter's normalized value 0..1.
    virtual float parameterValue(int32_t index) = 0;
    // The parameter's display text, at most 8 characters and a terminator.
    virtual void parameterDisplay(int32_t index, char* text) = 0;

    // A user's gesture on a parameter: begin, any number of changes, end. A change
    // applies the value to the effect and tells the host that the user made it.
    virtual void beginGesture(int32_t index) = 0;
    virtual void changeParameter(int32_t index, float value) = 0;
    virtual void endGesture(int32_t index) = 0;

    // The needle meter's current reading (the input level, or the gain when the
    // meter shows the gain) and the limiter's activity 0..1; the latest values,
    // read on the user-interface thread without the lock.
    struct MeterReading {
        double level;
        double limiterActivity;
    };
    virtual MeterReading meterReading() = 0;
    // Whether a clip happened since the last call; clears the indicators.
    virtual bool takeClipFlags() = 0;
    // The meter's source: the gain (true) or the input level.
    virtual void setMeterShowsGain(bool showsGain) = 0;

    // The effect's lock: its parameter notifications to the editor run under it.
    virtual os::RecursiveLock& effectLock() = 0;

protected:
    ~EditorEffect() = default;
};
