/*
 * Puts the effect's editor into a window the host supplies and drives it from a timer there. The
 * editor belongs to the effect; a view borrows it in attached, between claimEditor and
 * releaseEditor, and removed undoes those steps. While attached, the timer runs the editor's idle
 * work and has the effect announce changed values. Size questions are answered from the editor's
 * current rectangle, and size changes go to the host through the frame, which must be set before
 * attached if the Linux timer is to be found.
 */
#include "view.h"

#include <cmath>
#include <cstring>

#include "effect.h"
#include "pelta_gui.h"
#ifdef _WIN32
#include "windows_api.h"
#endif

namespace pelta3 {

using namespace vst3;

namespace {

// About 60 idle passes a second: the meters' pace.
constexpr uint32 kIdleMilliseconds = 16;

#ifdef _WIN32
constexpr FIDString kPlatformType = kPlatformTypeHWND;

// The timer's ID is the view's address, as attached passed it to SetTimer, so the callback needs
// no lookup table.
void CALLBACK idleTimer(HWND, UINT, UINT_PTR id, DWORD) { reinterpret_cast<View*>(id)->onTimer(); }
#else
constexpr FIDString kPlatformType = kPlatformTypeX11EmbedWindowID;
#endif

}  // namespace

View::View(Effect& effect) : effect(effect) { effect.addRef(); }

// removed still uses the effect, so the reference on it is given up last.
View::~View() {
    if (isAttached) removed();
    effect.release();
}

tresult View::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    if (!iid) return kInvalidArgument;
    // FUnknown is answered through IPlugView because each base has its own FUnknown part. Asking
    // any of the interfaces for FUnknown thus gives one and the same pointer, by which COM-style
    // callers compare identity.
    if (FUnknown::iid.matches(iid) || IPlugView::iid.matches(iid)) {
        *obj = static_cast<IPlugView*>(this);
    } else if (IPlugViewContentScaleSupport::iid.matches(iid)) {
        *obj = static_cast<IPlugViewContentScaleSupport*>(this);
#ifndef _WIN32
    } else if (linux_ui::ITimerHandler::iid.matches(iid)) {
        *obj = static_cast<linux_ui::ITimerHandler*>(this);
#endif
    } else {
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32 View::addRef() { return ++references; }

uint32 View::release() {
    // The count is kept in a local because no member may be read after the delete.
    const uint32 left = --references;
    if (left == 0) delete this;
    return left;
}

tresult View::isPlatformTypeSupported(FIDString type) {
    return type && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult View::attached(void* parent, FIDString type) {
    if (!parent || isPlatformTypeSupported(type) != kResultTrue) return kInvalidArgument;
    if (isAttached) return kResultFalse;
    // One window of the editor at a time, whichever view shows it.
    if (!effect.claimEditor()) return kResultFalse;
    if (!effect.editor().open(parent)) {
        // A failed open must give the claim back, or no view could show the editor afterwards.
        effect.releaseEditor();
        return kResultFalse;
    }
    isAttached = true;
    // The callback holds a bare pointer to this view, so removed has to clear it. It reads frame
    // when called, so a frame set later is used too.
    effect.editor().setResizeRequest([this](int32_t width, int32_t height) {
        ViewRect size{0, 0, width, height};
        return frame && frame->resizeView(this, &size) == kResultOk;
    });
#ifdef _WIN32
    parentWindow = parent;
    // KillTimer needs this same window and ID, hence the copy in parentWindow.
    SetTimer(static_cast<HWND>(parent), reinterpret_cast<UINT_PTR>(this), kIdleMilliseconds, idleTimer);
#else
    // Ardour 7 answers IRunLoop only through the frame, and only once its own
    // window exists, so it is asked here rather than in setFrame.
    void* loop = nullptr;
    if (frame && frame->queryInterface(linux_ui::IRunLoop::iid.tuid(), &loop) == kResultOk && loop) {
        runLoop = static_cast<linux_ui::IRunLoop*>(loop);
        // A non-null runLoop means the timer is registered and a reference is held, which removed
        // relies on. If registering fails, both are undone here and the view stays attached.
        if (runLoop->registerTimer(this, kIdleMilliseconds) != kResultOk) {
            runLoop->release();
            runLoop = nullptr;
        }
    }
#endif
    return kResultOk;
}

tresult View::removed() {
    if (!isAttached) return kResultFalse;
#ifdef _WIN32
    // Harmless when the host destroyed its window first: the timer went with it.
    KillTimer(static_cast<HWND>(parentWindow), reinterpret_cast<UINT_PTR>(this));
    parentWindow = nullptr;
#else
    // The run loop holds no reference on the timer: it must be gone before we are.
    if (runLoop) {
        runLoop->unregisterTimer(this);
        runLoop->release();
        runLoop = nullptr;
    }
#endif
    // The timer is already stopped here. The callback goes before the window closes, and the claim
    // goes last, so another view cannot take the editor while it is still open.
    effect.editor().setResizeRequest(nullptr);
    effect.editor().close();
    effect.releaseEditor();
    isAttached = false;
    return kResultOk;
}

tresult View::onWheel(float distance) {
    return isAttached && effect.editor().onWheel(distance) ? kResultTrue : kResultFalse;
}

tresult View::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
    return isAttached && effect.editor().onKeyDown(key, keyCode, modifiers) ? kResultTrue : kResultFalse;
}

tresult View::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
    return isAttached && effect.editor().onKeyUp(key, keyCode, modifiers) ? kResultTrue : kResultFalse;
}

// The origin is 0, so right and bottom are also the width and height; onSize and
// checkSizeConstraint use them that way.
ViewRect View::fixedSize() const {
    const CRect& rect = effect.editor().getRect();
    return ViewRect{0, 0, static_cast<int32>(rect.width()), static_cast<int32>(rect.height())};
}

tresult View::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    *size = fixedSize();
    return kResultOk;
}

tresult View::onSize(ViewRect* newSize) {
    if (!newSize) return kInvalidArgument;
    const ViewRect fixed = fixedSize();
    // Compares width and height, not position: for a 400 x 300 editor, a rectangle from (10, 10)
    // to (410, 310) is accepted.
    return newSize->right - newSize->left == fixed.right && newSize->bottom - newSize->top == fixed.bottom
               ? kResultOk
               : kResultFalse;
}

tresult View::onFocus(TBool) { return kResultOk; }

tresult View::setFrame(IPlugFrame* newFrame) {
    // No reference is taken, so the frame must stay alive until another call replaces it or sets
    // null.
    frame = newFrame;
    return kResultOk;
}

tresult View::canResize() { return kResultFalse; }

tresult View::checkSizeConstraint(ViewRect* rect) {
    if (!rect) return kInvalidArgument;
    const ViewRect fixed = fixedSize();
    rect->right = rect->left + fixed.right;
    rect->bottom = rect->top + fixed.bottom;
    return kResultOk;
}

tresult View::setContentScaleFactor(float factor) {
    // Written as !(factor > 0) so that NaN is refused along with zero and negative factors.
    if (!(factor > 0) || !std::isfinite(factor)) return kInvalidArgument;
    PeltaGUI& editor = effect.editor();
    const double before = editor.getHostScale();
    // The scale changes before the host is asked, so fixedSize gives the new size, also if the
    // host calls onSize from within resizeView.
    const bool resized = editor.setHostScale(factor);
    if (resized && isAttached && frame) {
        ViewRect size = fixedSize();
        if (frame->resizeView(this, &size) != kResultOk) {
            editor.setHostScale(before);
            return kResultFalse;
        }
    }
    // Honoured where the window is drawn at it, unless the user's zoom rules.
    return editor.getScale() == factor || PeltaGUI::getUserZoom() > 0 ? kResultTrue : kResultFalse;
}

void View::onTimer() {
    if (isAttached) effect.editor().idle();
    effect.announceChangedValues();
}

}  // namespace pelta3
