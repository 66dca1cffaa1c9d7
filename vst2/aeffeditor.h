#pragma once
// Base of an effect's editor window. The effect's dispatcher forwards the editor
// opcodes here; a concrete editor overrides what it draws.
#include "aeffect.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // Hands the host a pointer to the editor's own rectangle.
    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    // parent: the host's window (an X11 Window id on Linux).
    virtual bool open(void* parent) {
        systemWindow = parent;
        return true;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual void idle() {}

    // Keys the host passes on (character, virtual key code, modifier bits) and the
    // wheel; true when the editor used them.
    virtual bool onKeyDown(int32_t, int32_t, int32_t) { return false; }
    virtual bool onKeyUp(int32_t, int32_t, int32_t) { return false; }
    virtual bool onWheel(float) { return false; }
    // The host's preferred knob gesture (kVstKnobMode...); true when taken.
    virtual bool setKnobMode(int32_t) { return false; }

    bool isOpen() const { return systemWindow != nullptr; }
    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
