#pragma once
// The editor base of the toolkit, on top of the plug-in layer's AEffEditor: keeps
// the editor rectangle, the frame while the window is open, the host's knob mode,
// and runs the idle pump that controls use during their gestures. A subclass's
// open calls AEffEditor::open (which stores the parent window) and then builds
// its frame; its close releases the frame and then calls AEffEditor::close.
#include <cstdint>

#include "aeffeditor.h"
#include "cgeometry.h"

class AudioEffect;
class CFrame;

class AEffGUIEditor : public AEffEditor {
public:
    // Registers itself as the effect's editor (which sets the has-editor flag).
    explicit AEffGUIEditor(AudioEffect* effect);

    // Hands the host the editor rectangle held here.
    bool getRect(ERect** rect) override;
    // With a frame: takes the frame's lock and lets the frame do its idle pass.
    void idle() override;

    // A key from the host (its character, virtual key code and modifier bits),
    // handed to the frame; true if a view used it.
    bool onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    bool onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    // Wheel steps (positive away from the user), handed to the frame at the pointer.
    bool onWheel(float distance) override;

    // The host's knob mode (kVstKnobModeCircular, ...RelativeCircular, ...Linear);
    // circular until the host sets one. Answers whether the mode is known.
    bool setKnobMode(int32_t mode) override;
    int32_t getKnobMode() const { return knobMode; }

    // The start and end of a user gesture on a parameter, handed to the host.
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);

    // The idle pump: runs the editor's idle() with the in-idle flag set, then the
    // frame's redraw, at once. Does nothing when called from inside itself.
    virtual void doIdleStuff();
    bool isInIdleStuff() const { return inIdleStuff; }

    CFrame* getFrame() const { return frame; }

    // The millisecond tick that idle processing measures time with (a steady
    // clock); setTickSource replaces it (tests), null restores the clock.
    using TickSource = uint32_t (*)();
    static uint32_t getTicks();
    static void setTickSource(TickSource source);

protected:
    ERect rect{};
    uint32_t lastTicks;
    bool inIdleStuff = false;
    CFrame* frame = nullptr;

private:
    int32_t knobMode = kVstKnobModeCircular;
};
