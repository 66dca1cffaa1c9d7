#pragma once
// The toolkit's editor base, free of any plug-in format: keeps the editor
// rectangle, the frame while the window is open, the host's knob mode, and runs
// the idle pump that controls use during their gestures. A subclass's open calls
// CEditor::open (which stores the parent window) and then builds its frame; its
// close releases the frame and then calls CEditor::close. A plug-in format
// reaches the editor through a thin glue of its own that calls these operations.
#include <cstdint>

#include "cgeometry.h"

class CFrame;

// How a knob follows the mouse: the pointer's angle, the angle turned since the
// press, or the vertical distance dragged.
enum CKnobMode : int32_t {
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

class CEditor {
public:
    CEditor();
    virtual ~CEditor() = default;
    CEditor(const CEditor&) = delete;
    CEditor& operator=(const CEditor&) = delete;

    // parent: the host's window (an X11 Window id on Linux, an HWND on Windows),
    // or null for an offscreen window. False when no window could be made.
    virtual bool open(void* parent) {
        systemWindow = parent;
        return true;
    }
    virtual void close() { systemWindow = nullptr; }
    bool isOpen() const { return systemWindow != nullptr; }
    // With a frame: takes the frame's lock and lets the frame do its idle pass.
    virtual void idle();

    // The window's size, from (0, 0); the same whether or not the window is open.
    virtual const CRect& getRect() const { return rect; }

    // A key from the host (its character, virtual key code and modifier bits),
    // handed to the frame; true if a view used it.
    bool onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers);
    bool onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers);
    // Wheel steps (positive away from the user), handed to the frame at the pointer.
    bool onWheel(float distance);

    // The host's knob mode (a CKnobMode); circular until the host sets one.
    // Answers whether the mode is known.
    bool setKnobMode(int32_t mode);
    int32_t getKnobMode() const { return knobMode; }

    // The start and end of a user gesture on the control with this tag; an editor
    // hands them to its effect. True when someone took note.
    virtual bool beginEdit(int32_t) { return false; }
    virtual bool endEdit(int32_t) { return false; }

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
    // Mutable: an editor may work out a closed window's size when asked.
    mutable CRect rect;
    uint32_t lastTicks;
    bool inIdleStuff = false;
    CFrame* frame = nullptr;
    void* systemWindow = nullptr;

private:
    int32_t knobMode = kCircularMode;
};
