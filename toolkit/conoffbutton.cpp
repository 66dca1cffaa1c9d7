/*
 * Draws a button from its value alone and flips that value on a left click. The new value is set
 * first; style then picks one of two points, before or after doIdleStuff, for telling the
 * listener.
 */
#include "conoffbutton.h"

#include <cstring>

#include "cbitmap.h"

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag,
                           CBitmap* background, int32_t style)
    : CControl(size, listener, tag, background), style(style) {}

void COnOffButton::draw(CDrawContext* context) {
    if (background) {
        // A bitmap 40 pixels high is read from row 20 for any value but 0.
        const CPoint source(0, getValue() == 0 ? 0 : background->getHeight() / 2);
        drawBackground(context, source);
    }
    setDirty(false);
}

void COnOffButton::mouse(CDrawContext*, const CPoint&, int32_t buttons) {
    if (!mouseEnabled) return;
    // -1 has every bit set, so it must be resolved before the bit tests below.
    buttons = resolveButtons(buttons);
    if (!(buttons & kLButton)) return;
    if (modifierClickTaken(buttons)) return;
    setValue(static_cast<int32_t>(getValue()) == 0 ? 1.0f : 0.0f);
    if (style == kPreListenerUpdate) notifyListener();
    doIdleStuff();
    if (style == kPostListenerUpdate) notifyListener();
}

bool COnOffButton::isTypeOf(const char* type) const {
    return (type && std::strcmp(type, "COnOffButton") == 0) || CControl::isTypeOf(type);
}
