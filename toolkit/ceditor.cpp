/*
 * Links the host to the frame: keys and wheel steps pass through when a frame exists, and idle
 * work reaches it by two routes. The host's route is idle(); a control's is doIdleStuff(), which
 * also calls idle(), so that an override runs, before it idles the frame.
 */
#include "ceditor.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "cframe.h"

namespace {

std::atomic<CEditor::TickSource> tickSource{nullptr};

uint32_t steadyTicks() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

CEditor::CEditor() : lastTicks(getTicks()) {}

void CEditor::idle() {
    if (!frame) return;
    std::lock_guard<CFrame> guard(*frame);
    // Skipped during the pump, which idles the frame on its own right after this call.
    if (!inIdleStuff) frame->idle();
}

bool CEditor::onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) {
    return frame && frame->onKeyDown(CKeyCode{character, virtualKey, modifiers}) == 1;
}

bool CEditor::onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) {
    return frame && frame->onKeyUp(CKeyCode{character, virtualKey, modifiers}) == 1;
}

bool CEditor::onWheel(float distance) {
    if (!frame) return false;
    return frame->onWheel(frame->getCurrentMouseLocation(), distance, frame->getCurrentMouseButtons());
}

bool CEditor::setKnobMode(int32_t mode) {
    // An unknown mode is refused and the earlier one stays in force.
    if (mode != kCircularMode && mode != kRelativCircularMode && mode != kLinearMode) return false;
    knobMode = mode;
    return true;
}

void CEditor::doIdleStuff() {
    if (inIdleStuff) return;
    inIdleStuff = true;
    idle();
    if (frame) frame->idle();
    lastTicks = getTicks();
    inIdleStuff = false;
}

uint32_t CEditor::getTicks() {
    // Loaded once, so a source reset to null between the test and the call cannot lead to a null
    // call.
    const TickSource source = tickSource.load(std::memory_order_relaxed);
    return source ? source() : steadyTicks();
}

void CEditor::setTickSource(TickSource source) { tickSource.store(source, std::memory_order_relaxed); }
