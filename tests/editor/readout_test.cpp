// The value readout: a control's display text over its caption while it
// moves and for a second after, nothing for a pointer that only hovers, and
// the window at rest exactly as before.
#include <string>
#include <vector>

#include "canimknob.h"
#include "conoffbutton.h"
#include "editor_fixture.h"
#include "offscreen/offscreen_image.h"

namespace {

class ReadoutTest : public EditorTest, public ::testing::WithParamInterface<double> {
protected:
    // The readout's text, or empty when none shows.
    std::string readout() const {
        std::string shown;
        for (int32_t i = 0; i < frame()->getNbViews(); ++i) {
            CView* view = frame()->getView(i);
            if (view->isTypeOf("CTextLabel") && view != findLabel())
                shown = static_cast<CTextLabel*>(view)->getText();
        }
        return shown;
    }
    std::vector<uint32_t> pixels(const CRect& area) const {
        std::vector<uint32_t> out;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) out.push_back(frame()->pixelAt(x, y));
        return out;
    }
    CPoint centreOf(const CView* view) const {
        const CRect r = toolkit::toImage(view->getViewSize(), GetParam());
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    std::string display(int32_t index) {
        char text[32] = {};
        effect->getParameterDisplay(index, text);
        std::string shown = text;
        return shown.substr(shown.find_first_not_of(' '));
    }
};

TEST_P(ReadoutTest, ADraggedKnobShowsItsValueUntilASecondAfterTheDrag) {
    const double scale = GetParam();
    effect->setParameter(kThreshold, 0.5f);
    gui->setHostScale(scale);
    gui->setKnobMode(kLinearMode);
    openWindow();
    idleAt(1000);
    const CRect caption = toolkit::toImage(CRect(223, 344, 323, 360), scale);
    const std::vector<uint32_t> atRest = pixels(caption);

    CAnimKnob* knob = find<CAnimKnob>(kThreshold, "CAnimKnob");
    const CPoint start = centreOf(knob);
    frame()->onMouseMoved(start, 0);
    idleAt(1010);
    EXPECT_EQ(readout(), "") << "hovering shows nothing";

    frame()->onMouseDown(start, kLButton);
    const CPoint up(start.x, start.y - toolkit::toImage(20, scale));
    frame()->onMouseMoved(up, kLButton);
    idleAt(1100);
    EXPECT_EQ(readout(), display(kThreshold) + " dB");
    EXPECT_NE(pixels(caption), atRest);
    // Held for as long as the drag lasts.
    idleAt(5000);
    EXPECT_NE(readout(), "");
    frame()->onMouseUp(up, 0);
    idleAt(5999);
    EXPECT_EQ(readout(), display(kThreshold) + " dB");
    idleAt(6000);
    EXPECT_EQ(readout(), "");
    EXPECT_EQ(pixels(caption), atRest);
}

TEST_P(ReadoutTest, WheelAndLeverShowTheirValueInTheirCaption) {
    effect->setParameter(kStereoMode, 5.0f / 6);
    gui->setHostScale(GetParam());
    openWindow();
    idleAt(1000);
    CAnimKnob* mode = find<CAnimKnob>(kStereoMode, "CAnimKnob");
    const std::string before = display(kStereoMode);
    for (int step = 0; step < 3 && display(kStereoMode) == before; ++step)
        EXPECT_TRUE(frame()->onWheel(centreOf(mode), -1.0f, 0));
    idleAt(1200);
    EXPECT_NE(display(kStereoMode), before);
    EXPECT_EQ(readout(), display(kStereoMode));
    idleAt(1999);  // a second after the wheel moved it, at 1000
    EXPECT_NE(readout(), "");
    idleAt(2000);
    EXPECT_EQ(readout(), "");

    // The filter lever shows Filter's text: off, then the knob's frequency back.
    click(centreOf(find<COnOffButton>(100, "COnOffButton")));
    idleAt(2500);
    EXPECT_EQ(readout(), display(kFilter));
    EXPECT_EQ(readout(), "Off");
    click(centreOf(find<COnOffButton>(100, "COnOffButton")));
    idleAt(2600);
    EXPECT_EQ(readout(), display(kFilter) + " Hz");
    idleAt(3500);
    EXPECT_EQ(readout(), "");

    // The meter-source lever sets no parameter and shows nothing.
    click(centreOf(find<COnOffButton>(101, "COnOffButton")));
    idleAt(3600);
    EXPECT_EQ(readout(), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, ReadoutTest, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1 ? std::string("One") : std::string("Two");
                         });

}  // namespace
