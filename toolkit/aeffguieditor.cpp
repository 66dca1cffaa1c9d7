/*
 * Passes host calls to the frame and the effect, and answers false or does nothing when the one it
 * needs is absent. Keys and wheel steps go down to the frame, while beginEdit and endEdit go up to
 * the effect. Periodic work enters through idle() from outside or doIdleStuff() from a control in
 * mid-gesture, and the shared inIdleStuff flag settles which of the two calls the frame.
 */
#include "aeffguieditor.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "audioeffect.h"
#include "cframe.h"

namespace {

std::atomic<AEffGUIEditor::TickSource> tickSource{nullptr};

uint32_t steadyTicks() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Cut to 32 bits, the count wraps after about 49.7 days; an unsigned subtraction of two ticks
    // still gives the right distance across one wrap.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect), lastTicks(getTicks()) {
    if (effect) effect->setEditor(this);
}

bool AEffGUIEditor::getRect(ERect** result) {
    *result = &rect;
    return true;
}

void AEffGUIEditor::idle() {
    if (!frame) return;
    std::lock_guard<CFrame> guard(*frame);
    // Inside doIdleStuff the flag is set and the pump calls the frame itself afterwards, so
    // without this test each pump would idle the frame twice.
    if (!inIdleStuff) frame->idle();
}

bool AEffGUIEditor::onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) {
    // The frame answers -1 for an unused key, which would convert to true, hence the comparison
    // with 1.
    return frame && frame->onKeyDown(CKeyCode{character, virtualKey, modifiers}) == 1;
}

bool AEffGUIEditor::onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) {
    return frame && frame->onKeyUp(CKeyCode{character, virtualKey, modifiers}) == 1;
}

bool AEffGUIEditor::onWheel(float distance) {
    if (!frame) return false;
    return frame->onWheel(frame->getCurrentMouseLocation(), distance, frame->getCurrentMouseButtons());
}

bool AEffGUIEditor::setKnobMode(int32_t mode) {
    if (mode != kVstKnobModeCircular && mode != kVstKnobModeRelativeCircular &&
        mode != kVstKnobModeLinear)
        return false;
    knobMode = mode;
    return true;
}

bool AEffGUIEditor::beginEdit(int32_t index) { return effect && effect->beginEdit(index); }

bool AEffGUIEditor::endEdit(int32_t index) { return effect && effect->endEdit(index); }

void AEffGUIEditor::doIdleStuff() {
    if (inIdleStuff) return;
    inIdleStuff = true;
    idle();
    if (frame) frame->idle();
    lastTicks = getTicks();
    inIdleStuff = false;
}

uint32_t AEffGUIEditor::getTicks() {
    const TickSource source = tickSource.load(std::memory_order_relaxed);
    return source ? source() : steadyTicks();
}

void AEffGUIEditor::setTickSource(TickSource source) {
    tickSource.store(source, std::memory_order_relaxed);
}
