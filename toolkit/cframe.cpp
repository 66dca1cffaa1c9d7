/*
 * Owns the views of one window and the offscreen image they draw into, passes input to them and
 * copies changed areas to the platform window. Events arrive in image pixels and become window
 * pixels before a view sees them. A press picks a view and starts a gesture, which keeps that view
 * as the target until the last button is released, the view is removed or the scale changes. idle
 * pumps events and then redraws what is dirty. One recursive mutex covers this, because handlers
 * call back into the frame; without a window the frame works offscreen.
 */
#include "cframe.h"

#include <cmath>
#include <cstring>

#include "ceditor.h"
#include "cbitmap.h"
#include "offscreen/offscreen_image.h"
#include "platform/platform_window.h"

namespace {

constexpr int32_t kAnyButton = kLButton | kMButton | kRButton;

// Keeps a view alive while one of its handlers runs: a handler may make its
// listener remove the view from the frame.
class Hold {
public:
    explicit Hold(CView* view) : view(view) { view->remember(); }
    ~Hold() { view->forget(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    CView* view;
};

}  // namespace

// Locks the frame and counts the running handlers. The lock is taken before the count rises and
// released after it falls, so the count changes only under the mutex. idle reads it: a handler
// that runs the idle pump gets a redraw but no nested events.
class CFrame::Dispatch {
public:
    explicit Dispatch(CFrame& frame) : frame(frame), guard(frame.mutex) { ++frame.dispatchDepth; }
    ~Dispatch() { --frame.dispatchDepth; }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

private:
    CFrame& frame;
    std::lock_guard<std::recursive_mutex> guard;
};

CFrame::CFrame(const CRect& size, void* systemWindow, CEditor* editor, double scale)
    : CView(size), editor(editor), scale(scale > 0 ? scale : 1) {
    // The frame is a view of its own frame. valid is set only at the very end, so each early
    // return leaves an object that ignores mouse input and draws nothing.
    frame = this;
    if (size.isEmpty()) return;
    const CRect imageSize = getImageSize();
    image = std::make_unique<toolkit::OffscreenImage>(imageSize.width(), imageSize.height(), this->scale);
    if (!image->valid()) return;
    if (systemWindow) {
        window = toolkit::openPlatformWindow(systemWindow, imageSize.width(), imageSize.height());
        if (!window) return;
    }
    valid = true;
}

CRect CFrame::getImageSize() const { return toolkit::toImage(size, scale); }

bool CFrame::setScale(double newScale) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!valid || !(newScale > 0)) return false;
    if (newScale == scale) return true;
    const CRect imageSize = toolkit::toImage(size, newScale);
    // The new image is made before anything changes, so a failure leaves the old scale working.
    // The gesture then ends while the old image is still there, as endGesture hands its context to
    // the view.
    auto next = std::make_unique<toolkit::OffscreenImage>(imageSize.width(), imageSize.height(), newScale);
    if (!next->valid()) return false;
    endGesture(lastWhere, 0);
    image = std::move(next);
    scale = newScale;
    if (window) window->resize(imageSize.width(), imageSize.height());
    setDirty();
    return true;
}

// Rounds down so that each image pixel falls in the window pixel covering it: at scale 1.5, 4
// gives 2. Flooring also keeps -1 outside the window at -1, where truncation would give 0.
CPoint CFrame::toWindow(const CPoint& imagePoint) const {
    if (scale == 1) return imagePoint;
    return CPoint(static_cast<int32_t>(std::floor(imagePoint.x / scale)),
                  static_cast<int32_t>(std::floor(imagePoint.y / scale)));
}

CFrame::~CFrame() {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // The gesture ends first because its mouseUp still needs the view and the image.
    endGesture(lastWhere, 0);
    for (CView* view : views) {
        view->removed();
        view->forget();
    }
    views.clear();
    window.reset();
    image.reset();
}

bool CFrame::isValid() const { return valid; }

bool CFrame::addView(CView* view) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!view || view == this || isChild(view)) return false;
    // No reference is added: the frame takes over the caller's, and gives it up in removeView or
    // the destructor.
    views.push_back(view);
    view->attached(this);
    view->setDirty();
    return true;
}

bool CFrame::removeView(CView* view, bool withForget) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    for (auto it = views.begin(); it != views.end(); ++it) {
        if (*it != view) continue;
        // The view leaves the list before its callbacks run, so they no longer find it as a child.
        // The forget comes last because it may destroy the view; with withForget false the
        // reference passes back to the caller.
        views.erase(it);
        invalidate(view->getViewSize());
        if (mouseView == view) endGesture(lastWhere, 0);
        view->removed();
        if (withForget) view->forget();
        return true;
    }
    return false;
}

bool CFrame::isChild(const CView* view) const {
    for (const CView* child : views)
        if (child == view) return true;
    return false;
}

CView* CFrame::getView(int32_t index) const {
    return index >= 0 && index < getNbViews() ? views[static_cast<std::size_t>(index)] : nullptr;
}

void CFrame::setBackground(CBitmap* bitmap) {
    CView::setBackground(bitmap);
    setDirty();
}

void CFrame::invalidate(const CRect& area) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // The pending areas merge into a single rectangle, so two small changes in opposite corners
    // redraw everything between them.
    invalidArea = invalidArea.united(area.intersection(size));
}

void CFrame::idle() {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (dispatchDepth == 0 && window) window->pumpEvents(*this);
    redrawDirty();
}

void CFrame::doIdleStuff() {
    if (editor)
        editor->doIdleStuff();
    else
        idle();
}

void CFrame::redrawDirty() {
    if (!valid) return;
    // Every area is gathered before any is drawn: drawing one area draws the parts
    // of other dirty views inside it and so marks them clean.
    std::vector<CRect> areas;
    if (CView::isDirty()) {
        // The flags are cleared before drawing, so a change reported while the views draw is kept
        // for the next pass.
        CView::setDirty(false);
        invalidArea = CRect();
        areas.push_back(size);
    } else {
        if (!invalidArea.isEmpty()) areas.push_back(invalidArea);
        invalidArea = CRect();
        for (CView* view : views)
            if (view->isDirty()) {
                // A view wholly outside the frame has nothing to draw; willDraw alone marks it
                // clean, or it would come up again on every pass.
                const CRect area = view->getViewSize().intersection(size);
                if (area.isEmpty())
                    view->willDraw();
                else
                    areas.push_back(area);
            }
    }
    for (const CRect& area : areas) drawArea(area);
    // Presenting waits until all areas are drawn, so overlapping ones reach the window in their
    // final state.
    if (window)
        for (const CRect& area : areas) window->present(*image, toolkit::toImage(area, scale));
}

// Rebuilds one area from the bottom up: black, the background, then the views in list order, so
// later ones lie on top. willDraw runs before draw, so it cannot wipe out a dirty mark that the
// drawing itself sets.
void CFrame::drawArea(const CRect& area) {
    CDrawContext* context = image->drawContext();
    context->setClipRect(area);
    context->fillRect(area, kBlackCColor);
    if (background) background->draw(context, size);
    for (CView* view : views)
        if (view->getViewSize().intersects(area)) {
            view->willDraw();
            view->draw(context);
        }
    context->setClipRect(size);
}

CView* CFrame::viewAt(const CPoint& where) const {
    // Searches from the last view added, which is drawn on top; views with the mouse disabled let
    // the click through to those below.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->getMouseEnabled() && (*it)->getViewSize().pointInside(where)) return *it;
    return nullptr;
}

void CFrame::endGesture(const CPoint& where, int32_t buttons) {
    CView* view = mouseView;
    if (!view) return;
    // Cleared before the handler runs: if mouseUp removes the view, removeView finds no gesture to
    // end a second time. The gesture's reference keeps the view alive until the forget below. The
    // mouse buttons are masked out so that the view sees a full release. Callers hold the mutex.
    mouseView = nullptr;
    view->mouseUp(valid ? image->drawContext() : nullptr, where, buttons & ~kAnyButton);
    view->forget();  // the reference the gesture held
}

int32_t CFrame::getCurrentMouseButtons() const {
    return window ? window->currentButtons() : lastButtons;
}

CPoint CFrame::getCurrentMouseLocation() const {
    return window ? toWindow(window->currentPointer()) : lastWhere;
}

uintptr_t CFrame::getNativeHandle() const { return window ? window->nativeHandle() : 0; }

int CFrame::getEventDescriptor() const { return window ? window->eventDescriptor() : -1; }

void CFrame::onMouseDown(const CPoint& imagePoint, int32_t buttons) {
    const CPoint where = toWindow(imagePoint);
    Dispatch dispatch(*this);
    if (!valid) return;
    lastButtons = buttons;
    lastWhere = where;
    // A second button pressed during a gesture ends that gesture before a new one starts.
    endGesture(where, buttons);
    CView* view = viewAt(where);
    if (!view) return;
    // Hold is needed besides the gesture's reference: if the handler removes its own view,
    // endGesture drops that one while mouse() is still running.
    const Hold hold(view);
    view->remember();  // for the gesture, until the last button is released
    mouseView = view;
    view->mouse(image->drawContext(), where, buttons);
}

void CFrame::onMouseMoved(const CPoint& imagePoint, int32_t buttons) {
    const CPoint where = toWindow(imagePoint);
    Dispatch dispatch(*this);
    if (!valid) return;
    lastButtons = buttons;
    lastWhere = where;
    // Moves go to the view that took the press, even when the pointer has left it.
    if (!mouseView) return;
    const Hold hold(mouseView);
    mouseView->mouseMoved(image->drawContext(), where, buttons);
}

void CFrame::onMouseUp(const CPoint& imagePoint, int32_t buttons) {
    const CPoint where = toWindow(imagePoint);
    Dispatch dispatch(*this);
    if (!valid) return;
    lastButtons = buttons;
    lastWhere = where;
    if (!mouseView) return;
    // With left and right held, releasing the right leaves the left bit set: the view is told, but
    // the gesture goes on.
    if (buttons & kAnyButton) {
        const Hold hold(mouseView);
        mouseView->mouseUp(image->drawContext(), where, buttons);
        return;
    }
    endGesture(where, buttons);
}

bool CFrame::onWheel(const CPoint& imagePoint, float distance, int32_t buttons) {
    const CPoint where = toWindow(imagePoint);
    Dispatch dispatch(*this);
    if (!valid) return false;
    lastButtons = buttons;
    lastWhere = where;
    // The wheel goes to the view under the pointer, not to the one holding a gesture.
    CView* view = viewAt(where);
    if (!view) return false;
    const Hold hold(view);
    return view->onWheel(image->drawContext(), where, distance);
}

int32_t CFrame::onKeyDown(const CKeyCode& key) {
    Dispatch dispatch(*this);
    return offerKey(key, &CView::onKeyDown);
}

int32_t CFrame::onKeyUp(const CKeyCode& key) {
    Dispatch dispatch(*this);
    return offerKey(key, &CView::onKeyUp);
}

// Offers the key from the topmost view down until one answers 1; returns 1 then, and -1 if none
// does. All views are remembered before the first handler runs, so one that a handler removes
// stays valid in this copy, and may still be offered the key.
int32_t CFrame::offerKey(const CKeyCode& key, int32_t (CView::*handler)(const CKeyCode&)) {
    // A handler may add or remove views: offer the key to those held now.
    std::vector<CView*> order(views.rbegin(), views.rend());
    for (CView* view : order) view->remember();
    int32_t result = -1;
    for (CView* view : order)
        if (result != 1 && (view->*handler)(key) == 1) result = 1;
    for (CView* view : order) view->forget();
    return result;
}

bool CFrame::isTypeOf(const char* type) const {
    return (type && std::strcmp(type, "CFrame") == 0) || CView::isTypeOf(type);
}

uint32_t CFrame::pixelAt(int32_t x, int32_t y) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return valid ? image->pixelAt(x, y) : 0;
}

bool CFrame::writePng(const char* path) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return valid && image->writePng(path);
}

void CFrame::presentArea(const CRect& area) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // The area is in image pixels here, unlike in invalidate, so it is limited by the image's size
    // rather than the view's.
    if (window) window->present(*image, area.intersection(getImageSize()));
}
