/*
 * Shows a value as one picture of a strip: each draw works out the frame index afresh and passes
 * its source row to drawBackground, so no frame number is stored.
 */
#include "cmoviebitmap.h"

#include <algorithm>
#include <cstring>

#include "cbitmap.h"

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag,
                           int32_t subPixmaps, int32_t heightOfOneImage, CBitmap* background,
                           const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {}

int32_t CMovieBitmap::frameForValue() const {
    const float value = std::min(getValue(), 1.0f);
    // Written as a negation so that NaN also ends at frame 0.
    if (!(value > 0) || subPixmaps < 1) return 0;
    // With 5 frames and value 0.4: 4 x 0.4 + 0.5 = 2.1, so frame 2.
    return static_cast<int32_t>(static_cast<float>(subPixmaps - 1) * value + 0.5f);
}

void CMovieBitmap::draw(CDrawContext* context) {
    if (background) {
        const CPoint source(offset.x, offset.y + frameForValue() * heightOfOneImage);
        drawBackground(context, source);
    }
    setDirty(false);
}

bool CMovieBitmap::isTypeOf(const char* type) const {
    return (type && std::strcmp(type, "CMovieBitmap") == 0) || CControl::isTypeOf(type);
}
