#pragma once
// A one-line display for a parameter with a few named values: shows one text line
// of a film strip and steps through the lines on each click, forward with the
// left button and backward with the right one, wrapping at both ends.
#include <cstdint>

#include "ccontrol.h"

class CNButton : public CControl {
public:
    // The state count is the bitmap's height over the rectangle's; style as in
    // CListenerUpdate (0: the listener is told after the redraw, 1: before).
    CNButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
             int32_t style = kPostListenerUpdate);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const CPoint& where, int32_t buttons = -1) override;
    bool isTypeOf(const char* type) const override;

    virtual int32_t getStyle() const { return style; }
    virtual void setStyle(int32_t newStyle) { style = newStyle; }

    int32_t getStateCount() const { return stateCount; }
    void setStateCount(int32_t count) { stateCount = count; }
    // The line the current value selects: truncated, not rounded.
    int32_t lineForValue() const;

private:
    int32_t style;
    int32_t stateCount;
};
