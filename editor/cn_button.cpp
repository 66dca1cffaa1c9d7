/*
 * Shows one line of a bitmap strip chosen by the value; a click steps the value by one line and
 * tells the listener.
 */
#include "cn_button.h"

#include <algorithm>
#include <cstring>

#include "cbitmap.h"

CNButton::CNButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                   int32_t style)
    : CControl(size, listener, tag, background),
      style(style),
      stateCount(background != nullptr && size.height() > 0 ? background->getHeight() / size.height() : 0) {
    setDefaultValue(0);
}

int32_t CNButton::lineForValue() const {
    const int32_t line = static_cast<int32_t>(getValue() * static_cast<float>(stateCount - 1));
    // A value outside 0..1 shows the nearer end rather than a line beyond the bitmap.
    return std::clamp(line, 0, std::max(stateCount - 1, 0));
}

void CNButton::draw(CDrawContext* context) {
    if (background != nullptr && stateCount > 0) {
        const CPoint offset(0, lineForValue() * (background->getHeight() / stateCount));
        drawBackground(context, offset);
    }
    setDirty(false);
}

void CNButton::mouse(CDrawContext*, const CPoint&, int32_t buttons) {
    // Below two states there is no step to take.
    if (!getMouseEnabled() || stateCount < 2) return;
    buttons = resolveButtons(buttons);
    if ((buttons & (kLButton | kRButton)) == 0) return;
    if (modifierClickTaken(buttons)) return;

    // A click that checkDefaultValue takes makes no step, yet still reaches the notification
    // below.
    if (!checkDefaultValue(buttons)) {
        // Five states give steps of 0.25: a left click at 1 makes 1.25 and wraps to 0, a right
        // click at 0 wraps to 1.
        const float step = 1.0f / static_cast<float>(stateCount - 1);
        float next;
        if (buttons & kLButton) {
            next = getValue() + step;
            if (next > 1.0f) next = 0.0f;
        } else {
            next = getValue() - step;
            if (next < 0.0f) next = 1.0f;
        }
        setValue(next);
    }

    // The style picks the side of doIdleStuff on which the listener is told; with any other style
    // it isn't told here.
    if (listener != nullptr && style == kPreListenerUpdate) notifyListener();
    doIdleStuff();
    if (listener != nullptr && style == kPostListenerUpdate) notifyListener();
}

bool CNButton::isTypeOf(const char* type) const {
    return std::strcmp(type, "CNButton") == 0 || CControl::isTypeOf(type);
}
