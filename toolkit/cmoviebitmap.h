#pragma once
// A display that shows one frame of a vertical film strip: for a value above 0,
// frame trunc((frames - 1) x min(value, 1) + 0.5), else frame 0. It takes no
// mouse input.
#include <cstdint>

#include "ccontrol.h"

class CMovieBitmap : public CControl {
public:
    // subPixmaps frames of heightOfOneImage pixels each; offset: where frame 0
    // starts in the bitmap.
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                 int32_t heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

    int32_t getNumSubPixmaps() const { return subPixmaps; }
    int32_t getHeightOfOneImage() const { return heightOfOneImage; }
    int32_t frameForValue() const;

    void draw(CDrawContext* context) override;

    bool isTypeOf(const char* type) const override;

private:
    int32_t subPixmaps;
    int32_t heightOfOneImage;
    CPoint offset;
};
