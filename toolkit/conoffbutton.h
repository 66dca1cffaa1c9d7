#pragma once
// A two-state button: the upper half of its bitmap at value 0, the lower half at
// any other value. A left click toggles it (a value whose integer part is 0
// becomes 1, any other 0) and tells the listener, after the redraw with style
// kPostListenerUpdate (0), before it with kPreListenerUpdate (1).
#include <cstdint>

#include "ccontrol.h"

class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 int32_t style = kPostListenerUpdate);

    void setStyle(int32_t newStyle) { style = newStyle; }
    int32_t getStyle() const { return style; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const CPoint& where, int32_t buttons = -1) override;

    bool isTypeOf(const char* type) const override;

private:
    int32_t style;
};
