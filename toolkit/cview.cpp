/*
 * Gives views their default behaviour: draw the background if there is one, ignore the mouse and
 * decline wheel and keys. The bitmap is shared by reference count, taken in setBackground and
 * given back there or in the destructor. Changes to the look mark the view dirty, and draw clears
 * that mark.
 */
#include "cview.h"

#include <cstring>

#include "cbitmap.h"
#include "cframe.h"

// Relaxed order is enough, as the count guards no other data.
std::atomic<int32_t> CView::liveCount{0};

CView::CView(const CRect& size) : size(size) { liveCount.fetch_add(1, std::memory_order_relaxed); }

CView::~CView() {
    if (background) background->forget();
    liveCount.fetch_sub(1, std::memory_order_relaxed);
}

void CView::draw(CDrawContext* context) {
    if (background) drawBackground(context);
    setDirty(false);
}

// Needs a background: the pointer is used unchecked, so callers test it first.
void CView::drawBackground(CDrawContext* context, const CPoint& source) const {
    if (transparent)
        background->drawTransparent(context, size, source);
    else
        background->draw(context, size, source);
}

void CView::mouse(CDrawContext*, const CPoint&, int32_t) {}
void CView::mouseMoved(CDrawContext*, const CPoint&, int32_t) {}
void CView::mouseUp(CDrawContext*, const CPoint&, int32_t) {}
bool CView::onWheel(CDrawContext*, const CPoint&, float) { return false; }
int32_t CView::onKeyDown(const CKeyCode&) { return -1; }
int32_t CView::onKeyUp(const CKeyCode&) { return -1; }

bool CView::isTypeOf(const char* type) const { return type && std::strcmp(type, "CView") == 0; }

void CView::setBackground(CBitmap* bitmap) {
    // Setting the same bitmap again changes neither its count nor the dirty mark.
    if (bitmap == background) return;
    if (bitmap) bitmap->remember();
    if (background) background->forget();
    background = bitmap;
    setDirty();
}

void CView::setTransparency(bool state) {
    transparent = state;
    setDirty();
}

CEditor* CView::getEditor() const { return frame ? frame->getEditor() : nullptr; }

int32_t CView::getLiveCount() { return liveCount.load(std::memory_order_relaxed); }
