/*
 * Turns mouse and wheel movement into a value and shows that value as one frame of the strip. A
 * press in mouse() opens an edit, records where it began and picks a drag kind from the editor's
 * knob mode; mouseMoved() then passes each move to follow(), and mouseUp() closes the edit. The
 * drag field ties these together: while it is none, moves and releases are ignored. A wheel step
 * needs no drag and forms a complete edit by itself.
 */
#include "canimknob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ceditor.h"
#include "cbitmap.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Vertical pixels of a linear drag for the whole range.
constexpr double kLinearRange = 200.0;

float clampUnit(double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); }

// The angle brought into (-pi, pi].
double wrapped(double angle) {
    // fmod leaves less than one turn either way, so a single correction is enough. A pointer
    // crossing 9 o'clock from 3.1 to -3.1 gives -6.2, which becomes a small step of about 0.083.
    angle = std::fmod(angle, kTwoPi);
    if (angle > kTwoPi / 2) angle -= kTwoPi;
    if (angle <= -kTwoPi / 2) angle += kTwoPi;
    return angle;
}

}  // namespace

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                     int32_t heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {}

int32_t CAnimKnob::frameForValue() const {
    const float value = getValue();
    // Not above 0 also catches a NaN.
    if (subPixmaps < 1 || !(value > 0)) return 0;
    if (value >= 1) return subPixmaps - 1;
    // Adding 0.5 before the cut rounds to the nearest frame: with 5 frames, 0.6 gives 2.9 and
    // frame 2, 0.65 gives 3.1 and frame 3.
    return static_cast<int32_t>(value * static_cast<float>(subPixmaps - 1) + 0.5f);
}

void CAnimKnob::draw(CDrawContext* context) {
    if (background) {
        const CPoint source(offset.x, offset.y + frameForValue() * heightOfOneImage);
        drawBackground(context, source);
    }
    setDirty(false);
}

double CAnimKnob::pointerAngle(const CPoint& where) const {
    const double dx = where.x - (size.left + size.right) / 2.0;
    // Window y grows downwards, so the subtraction is reversed to make counter-clockwise angles
    // positive.
    const double dy = (size.top + size.bottom) / 2.0 - where.y;
    return std::atan2(dy, dx);
}

float CAnimKnob::circularValue(double angle, bool pressed) const {
    if (rangeAngle == 0) return getValue();
    // How far the pointer lies along the sweep, measured in the sweep's direction.
    double along = angle - startAngle;
    // The remainder keeps its sign, so the next two lines add or take a turn until it agrees with
    // rangeAngle and t cannot be negative. With the default angles, a pointer straight up (1.571)
    // lies -2.356 along the sweep of -4.712, so t is 0.5.
    along = std::fmod(along, kTwoPi);
    if (rangeAngle > 0 && along < 0) along += kTwoPi;
    if (rangeAngle < 0 && along > 0) along -= kTwoPi;
    const double t = along / rangeAngle;
    if (t <= 1) return clampUnit(t);
    // Outside the sweep: the end the pointer is nearer to on a press; during a
    // drag the end on the side of the value held, so the knob never jumps across.
    if (!pressed) return getValue() >= 0.5f ? 1.0f : 0.0f;
    // The gap between the two ends, in units of the sweep: a third for the default range. A press
    // at -1.4 radians gives t of about 1.13, less than half the gap past the end, so the value
    // becomes 1; at -1.7 it is about 1.19 and the value becomes 0.
    const double deadZone = kTwoPi / std::fabs(rangeAngle) - 1;
    return t - 1 < deadZone / 2 ? 1.0f : 0.0f;
}

void CAnimKnob::mouse(CDrawContext*, const CPoint& where, int32_t buttons) {
    if (!mouseEnabled) return;
    buttons = resolveButtons(buttons);
    if (!(buttons & kLButton)) return;
    // Both click checks come before beginEdit and leave drag at none, so a click they take leaves
    // no edit open.
    if (modifierClickTaken(buttons)) return;
    if (checkDefaultValue(buttons)) return;
    const CEditor* editor = getEditor();
    const int32_t mode = editor ? editor->getKnobMode() : kCircularMode;
    beginEdit();
    dragStartValue = getValue();
    dragStartY = where.y;
    lastAngle = pointerAngle(where);
    turned = 0;
    if (mode == kLinearMode) {
        drag = Drag::linear;
    } else if (mode == kRelativCircularMode) {
        drag = Drag::relativeCircular;
    } else {
        drag = Drag::circular;
        const float value = circularValue(lastAngle, true);
        if (value != getValue()) {
            setValue(value);
            if (listener) listener->valueChanged(this);
        }
    }
}

void CAnimKnob::follow(const CPoint& where) {
    float value = getValue();
    const double angle = pointerAngle(where);
    switch (drag) {
    case Drag::none:
        return;
    case Drag::linear:
        // Measured from the press, not from the last move: 50 pixels up from 0.3 gives 0.55, and
        // coming back to the starting height restores 0.3 even after overshooting an end.
        value = clampUnit(dragStartValue + (dragStartY - where.y) / kLinearRange);
        break;
    case Drag::relativeCircular:
        if (rangeAngle != 0) {
            // Summing short steps lets the knob be turned through more than one revolution. The
            // sum itself is not clamped, so turning beyond an end has to be undone before the
            // value moves again.
            turned += wrapped(angle - lastAngle);
            value = clampUnit(dragStartValue + turned / rangeAngle);
        }
        break;
    case Drag::circular:
        value = circularValue(angle, false);
        break;
    }
    // Stored before the early return, so that a move which leaves the value alone is not counted
    // again in the next step.
    lastAngle = angle;
    if (value == getValue()) return;
    setValue(value);
    if (listener) listener->valueChanged(this);
    doIdleStuff();
}

void CAnimKnob::mouseMoved(CDrawContext*, const CPoint& where, int32_t buttons) {
    if (drag == Drag::none) return;
    if (buttons & kLButton) follow(where);
}

void CAnimKnob::mouseUp(CDrawContext*, const CPoint&, int32_t buttons) {
    // With the left button still down, another button was released and the drag goes on.
    if (drag == Drag::none || (buttons & kLButton)) return;
    drag = Drag::none;
    endEdit();
}

bool CAnimKnob::onWheel(CDrawContext*, const CPoint&, float distance) {
    if (!mouseEnabled) return false;
    const float value = std::clamp(getValue() + distance * wheelInc, 0.0f, 1.0f);
    if (value != getValue()) {
        setValue(value);
        notifyListener();
    }
    return true;
}

bool CAnimKnob::isTypeOf(const char* type) const {
    return (type && std::strcmp(type, "CAnimKnob") == 0) || CControl::isTypeOf(type);
}
