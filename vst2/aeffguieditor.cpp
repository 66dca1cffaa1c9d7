/*
 * Adapts the effect's editor calls to a toolkit editor: the dispatcher reaches these overrides
 * through the AEffEditor pointer registered in the constructor, while the base class keeps the
 * parent window that isOpen() tests.
 */
#include "aeffguieditor.h"

#include "audioeffect.h"
#include "ceditor.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect, CEditor& editor) : AEffEditor(effect), editor(editor) {
    // The effect deletes its registered editor, so with a non-null effect this object must come
    // from new.
    if (effect) effect->setEditor(this);
}

bool AEffGUIEditor::getRect(ERect** result) {
    const CRect& size = editor.getRect();
    // Held in a member because the host receives its address; each call refreshes it, and
    // coordinates must fit -32768..32767.
    rect = ERect{static_cast<int16_t>(size.top), static_cast<int16_t>(size.left), static_cast<int16_t>(size.bottom),
                 static_cast<int16_t>(size.right)};
    *result = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parent) {
    // The parent is recorded only once the toolkit editor has opened, so a failure leaves isOpen()
    // unchanged.
    if (!editor.open(parent)) return false;
    return AEffEditor::open(parent);
}

void AEffGUIEditor::close() {
    editor.close();
    AEffEditor::close();
}

void AEffGUIEditor::idle() { editor.idle(); }

bool AEffGUIEditor::onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) {
    return editor.onKeyDown(character, virtualKey, modifiers);
}

bool AEffGUIEditor::onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) {
    return editor.onKeyUp(character, virtualKey, modifiers);
}

bool AEffGUIEditor::onWheel(float distance) { return editor.onWheel(distance); }

bool AEffGUIEditor::setKnobMode(int32_t mode) {
    // A mode outside these three, such as 3, is refused without reaching the toolkit editor.
    switch (mode) {
    case kVstKnobModeCircular:
        return editor.setKnobMode(kCircularMode);
    case kVstKnobModeRelativeCircular:
        return editor.setKnobMode(kRelativCircularMode);
    case kVstKnobModeLinear:
        return editor.setKnobMode(kLinearMode);
    default:
        return false;
    }
}

CFrame* AEffGUIEditor::getFrame() const { return editor.getFrame(); }
