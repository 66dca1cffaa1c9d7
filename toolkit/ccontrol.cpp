/*
 * Connects a control's value to its listener, its editor and the redraw. Edits are reported under
 * the control's tag, and changes go to the listener. The value last drawn is kept beside the
 * current one, so a plain store is enough to make the control dirty until willDraw() copies it.
 */
#include "ccontrol.h"

#include <cstring>

#include "ceditor.h"
#include "cframe.h"

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
    setBackground(background);
}

CControl::~CControl() = default;

void CControl::beginEdit() {
    if (CEditor* editor = getEditor()) editor->beginEdit(tag);
}

void CControl::endEdit() {
    if (CEditor* editor = getEditor()) editor->endEdit(tag);
}

bool CControl::checkDefaultValue(int32_t buttons) {
    if (buttons != (kControl | kLButton)) return false;
    beginEdit();
    const float before = getValue();
    setValue(defaultValue);
    // A reset of a control already at its default still sends the edit pair, but no valueChanged.
    if (listener && getValue() != before) listener->valueChanged(this);
    endEdit();
    return true;
}

bool CControl::isDirty() const {
    return CView::isDirty() || value.load(std::memory_order_relaxed) != drawnValue.load(std::memory_order_relaxed);
}

void CControl::willDraw() {
    // Taken before drawing, so that a value stored while the control draws shows
    // as a change at the next pass rather than being lost.
    drawnValue.store(value.load(std::memory_order_relaxed), std::memory_order_relaxed);
    CView::willDraw();
}

bool CControl::isTypeOf(const char* type) const {
    return (type && std::strcmp(type, "CControl") == 0) || CView::isTypeOf(type);
}

bool CControl::modifierClickTaken(int32_t buttons) {
    return listener && (buttons & kModifierKeys) && listener->controlModifierClicked(this, buttons) != 0;
}

int32_t CControl::resolveButtons(int32_t buttons) const {
    if (buttons != -1) return buttons;
    // Without a frame no button counts as held, so a handler testing for one does nothing.
    return frame ? frame->getCurrentMouseButtons() : 0;
}

void CControl::doIdleStuff() {
    if (frame) frame->doIdleStuff();
}

void CControl::notifyListener() {
    if (!listener) return;
    // Makes one complete edit, for changes outside a drag; a drag already has its edit open and
    // calls the listener directly.
    beginEdit();
    listener->valueChanged(this);
    endEdit();
}
