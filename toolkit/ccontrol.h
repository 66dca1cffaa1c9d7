#pragma once
// A view with a value: the base of knobs, buttons and displays. The value is a
// float, normally 0..1, that any thread may store (one atomic store); the frame
// redraws the control on the user-interface thread once the value differs from
// the one last drawn.
#include <atomic>
#include <cstdint>

#include "cview.h"

class CControl;

// Told about changes the user makes to a control.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    // A click with Shift, Control, Alt or command held is offered here first; a
    // non-zero answer means the listener took it and the control does nothing more.
    virtual int32_t controlModifierClicked(CControl*, int32_t) { return 0; }
};

class CControl : public CView {
public:
    // The control keeps one reference to background (may be null).
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);
    ~CControl() override;

    virtual void setValue(float newValue) { value.store(newValue, std::memory_order_relaxed); }
    virtual float getValue() const { return value.load(std::memory_order_relaxed); }
    void setDefaultValue(float newValue) { defaultValue = newValue; }
    float getDefaultValue() const { return defaultValue; }

    void setListener(CControlListener* newListener) { listener = newListener; }
    CControlListener* getListener() const { return listener; }
    void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }

    // The start and end of a user gesture, handed through the frame's editor to
    // the host (nothing without a frame or editor).
    void beginEdit();
    void endEdit();

    // The reset gesture: for exactly Control + left button (17) the value becomes
    // the default between beginEdit and endEdit, and the listener is told if it
    // changed. Answers whether buttons was the gesture.
    bool checkDefaultValue(int32_t buttons);

    // Dirty also when the value differs from the one last drawn.
    bool isDirty() const override;
    void willDraw() override;

    bool isTypeOf(const char* type) const override;

protected:
    // Offers a click with a modifier key to the listener; true if it took it.
    bool modifierClickTaken(int32_t buttons);
    // The current button state when a handler was given -1.
    int32_t resolveButtons(int32_t buttons) const;
    // Runs the frame's idle processing now, so the control is on screen at once.
    void doIdleStuff();
    // beginEdit, the listener's valueChanged, endEdit.
    void notifyListener();

    CControlListener* listener;
    int32_t tag;
    float defaultValue = 0.5f;

private:
    std::atomic<float> value{0.0f};
    std::atomic<float> drawnValue{0.0f};
};
