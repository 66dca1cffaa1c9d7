#pragma once
// A knob drawn from a film strip: the frames stack vertically, frame 0 (value 0)
// at the top. The mouse follows the host's knob mode (CEditor::getKnobMode):
// circular (the value under the pointer's angle around the centre), relative
// circular (the change of that angle) or linear (vertical drag, 200 pixels for the
// whole range). The wheel steps by the wheel increment; Control + left click resets
// to the default value.
#include <cstdint>

#include "ccontrol.h"

class CAnimKnob : public CControl {
public:
    // subPixmaps frames of heightOfOneImage pixels each; offset: where frame 0
    // starts in the bitmap.
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
              int32_t heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

    // Radians, counter-clockwise from the 3 o'clock direction; value 0 lies at
    // the start angle, value 1 at start + range (a negative range turns clockwise).
    void setStartAngle(float angle) { startAngle = angle; }
    float getStartAngle() const { return startAngle; }
    void setRangeAngle(float angle) { rangeAngle = angle; }
    float getRangeAngle() const { return rangeAngle; }
    void setWheelInc(float increment) { wheelInc = increment; }
    float getWheelInc() const { return wheelInc; }

    int32_t getNumSubPixmaps() const { return subPixmaps; }
    int32_t getHeightOfOneImage() const { return heightOfOneImage; }
    // The frame that the current value selects: round((frames - 1) x value), the
    // value clamped to 0..1 (a NaN shows frame 0).
    int32_t frameForValue() const;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const CPoint& where, int32_t buttons = -1) override;
    void mouseMoved(CDrawContext* context, const CPoint& where, int32_t buttons) override;
    void mouseUp(CDrawContext* context, const CPoint& where, int32_t buttons) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;

    bool isTypeOf(const char* type) const override;

private:
    enum class Drag { none, circular, relativeCircular, linear };

    // The pointer's angle around the centre, radians counter-clockwise from 3 o'clock.
    double pointerAngle(const CPoint& where) const;
    // The value the circular mode puts under an angle; outside the sweep, the
    // nearer end (towards near, the value held before, during a drag).
    float circularValue(double angle, bool pressed) const;
    void follow(const CPoint& where);

    int32_t subPixmaps;
    int32_t heightOfOneImage;
    CPoint offset;
    float startAngle = 3.9269908f;  // 7:30
    float rangeAngle = -4.712389f;  // three quarters of a turn clockwise
    float wheelInc = 0.1f;

    Drag drag = Drag::none;
    float dragStartValue = 0;
    int32_t dragStartY = 0;
    double lastAngle = 0;
    double turned = 0;
};
