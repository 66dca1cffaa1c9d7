// Controls and effect in step: the Filter's knob and switch, the meter source, the
// needle, the lamp and the clip indicator on a fake millisecond tick.
#include <cmath>

#include "canimknob.h"
#include "cmoviebitmap.h"
#include "conoffbutton.h"
#include "ctextlabel.h"
#include "editor_fixture.h"
#include "meter_scale.h"

namespace {

// Checks that the open editor and the effect stay in step in both directions. Parameters set on
// the effect must show on the controls, and clicks and wheel turns must reach the effect and the
// host's automation record. Meter readings, activity and clip flags are written straight into the
// engine, and an idle call at a chosen tick makes the editor pick them up. SetUp opens the window
// and keeps pointers to its controls; they die with that window, so a test that closes it must
// look them up again.
class EditorSync : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        openWindow();
        filterKnob = static_cast<CAnimKnob*>(gui->findControl(kFilter));
        filterSwitch = find<COnOffButton>(100, "COnOffButton");
        meterSource = find<COnOffButton>(101, "COnOffButton");
        needle = find<CMovieBitmap>(103, "CMovieBitmap");
        lamp = find<CMovieBitmap>(102, "CMovieBitmap");
        label = findLabel();
    }
    void wheel(CView* view, float steps) {
        const CRect& r = view->getViewSize();
        frame()->onWheel(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), steps, 0);
    }
    void setReadings(double first, double second) {
        engine().channels[0].meterValue = first;
        engine().channels[1].meterValue = second;
    }

    CAnimKnob* filterKnob = nullptr;
    COnOffButton* filterSwitch = nullptr;
    COnOffButton* meterSource = nullptr;
    CMovieBitmap* needle = nullptr;
    CMovieBitmap* lamp = nullptr;
    CTextLabel* label = nullptr;
};

// Zero means off: it moves only the switch, and the knob keeps its last position. The knob is
// compared with the value read back from the effect, which passes through the descriptor and may
// differ from the number sent.
TEST_F(EditorSync, FilterOffMovesTheSwitchAndLeavesTheKnob) {
    EXPECT_EQ(filterSwitch->getValue(), 1.0f);
    EXPECT_EQ(filterKnob->getValue(), effect->getParameter(kFilter));
    effect->setParameter(kFilter, 0.5f);
    EXPECT_EQ(filterKnob->getValue(), effect->getParameter(kFilter));
    const float chosen = filterKnob->getValue();
    effect->setParameter(kFilter, 0);
    EXPECT_EQ(filterSwitch->getValue(), 0.0f);
    EXPECT_EQ(filterKnob->getValue(), chosen);
    effect->setParameter(kFilter, 0.25f);
    EXPECT_EQ(filterSwitch->getValue(), 1.0f);
    EXPECT_EQ(filterKnob->getValue(), effect->getParameter(kFilter));
}

TEST_F(EditorSync, FilterKnobSendsOnlyWhileTheSwitchIsOnAndNeverZero) {
    clickCentre(filterSwitch);
    EXPECT_EQ(filterSwitch->getValue(), 0.0f);
    ASSERT_EQ(testHost().automated.size(), 1u);
    EXPECT_EQ(testHost().automated.back(), std::make_pair(int32_t{kFilter}, 0.0f));

    const float before = filterKnob->getValue();
    // While the switch is off a turn stays in the editor: the knob moves, but the record keeps its
    // one entry and the parameter stays 0.
    wheel(filterKnob, 3);
    EXPECT_GT(filterKnob->getValue(), before);
    EXPECT_EQ(testHost().automated.size(), 1u);
    EXPECT_EQ(effect->getParameter(kFilter), 0.0f);

    const float turned = filterKnob->getValue();
    clickCentre(filterSwitch);
    EXPECT_EQ(testHost().automated.back(), std::make_pair(int32_t{kFilter}, turned));
    EXPECT_FLOAT_EQ(effect->getParameter(kFilter), turned);

    // At its lowest position the knob still means the lowest frequency, not "Off".
    for (int i = 0; i < 80; ++i) wheel(filterKnob, -1);
    // The knob shows the value read back from the effect: the marker, about 0.
    EXPECT_NEAR(filterKnob->getValue(), 0.0f, 1e-5f);
    // 80 steps of 1 / 55.25 come to about 1.45, more than the whole travel, so the knob is at its
    // stop; 1e-6 goes out in place of 0, which would switch the filter off.
    EXPECT_EQ(testHost().automated.back(), std::make_pair(int32_t{kFilter}, 1e-6f));
    EXPECT_GT(effect->getParameter(kFilter), 0.0f);
    EXPECT_EQ(filterSwitch->getValue(), 1.0f);
}

TEST_F(EditorSync, ParametersWithoutControlsChangeNothing) {
    std::vector<float> before;
    for (int32_t i = 0; i < frame()->getNbViews(); ++i)
        before.push_back(static_cast<CControl*>(frame()->getView(i))->getValue());
    // Called on the editor directly, not through the effect; no control carries any of these
    // indices as its tag.
    for (const int32_t index : {19, 20, -1, 21}) gui->setParameter(index, 0.7f);
    for (int32_t i = 0; i < frame()->getNbViews(); ++i)
        EXPECT_EQ(static_cast<CControl*>(frame()->getView(i))->getValue(), before[i]) << "view " << i;
}

// 0 shows gain and 1 input, so the first click clears meterShowsGain on both channels.
TEST_F(EditorSync, MeterSourceSwitchSetsBothChannelsAndNoParameter) {
    EXPECT_EQ(meterSource->getValue(), 0.0f);
    clickCentre(meterSource);
    EXPECT_FALSE(engine().channels[0].meterShowsGain);
    EXPECT_FALSE(engine().channels[1].meterShowsGain);
    clickCentre(meterSource);
    EXPECT_TRUE(engine().channels[0].meterShowsGain);
    EXPECT_TRUE(engine().channels[1].meterShowsGain);
    EXPECT_TRUE(testHost().automated.empty());
}

TEST_F(EditorSync, NeedleLandsOnTheScaleFrames) {
    // The scale is not linear: 0.2 lands on frame 13, and five times that on 97, not 65. Readings
    // below 0 stay on frame 0 and those above full scale on frame 140.
    const std::pair<double, int32_t> cases[] = {
        {0.0, 0}, {-0.5, 0}, {0.2, 13}, {1.0, 97}, {kMeterFullScale, 140}, {4.0, 140},
    };
    uint32_t tick = 5000;
    for (const auto& [reading, expectedFrame] : cases) {
        setReadings(reading, reading);
        idleAt(tick += 10);
        EXPECT_EQ(needle->frameForValue(), expectedFrame) << "reading " << reading;
    }
}

TEST_F(EditorSync, MeterFollowsTheChannelsTheModeUses) {
    struct Case {
        int32_t mode;
        bool input;  // the meter-source switch on INPUT
        double first, second, expected;
    };
    // In mode 6 the gain reading is the smaller of the two channels and the input reading the
    // larger; the mode 5 case takes the second channel and the remaining cases the first.
    const Case cases[] = {
        {6, false, 0.9, 0.5, 0.5}, {6, true, 0.9, 0.5, 0.9}, {6, true, 0.3, 0.8, 0.8},
        {1, false, 0.4, 0.7, 0.4}, {5, true, 0.4, 0.7, 0.7}, {0, true, 0.4, 0.7, 0.4},
        {2, true, 0.4, 0.7, 0.4},  {3, false, 0.6, 0.2, 0.6}, {4, true, 0.4, 0.7, 0.4},
    };
    uint32_t tick = 5000;
    for (const Case& c : cases) {
        if ((meterSource->getValue() == 1.0f) != c.input) clickCentre(meterSource);
        engine().stereoMode = c.mode;
        setReadings(c.first, c.second);
        // The first update also averages the reading the click's redraw took.
        idleAt(tick += 10);
        idleAt(tick += 10);
        EXPECT_EQ(needle->getValue(), static_cast<float>(needlePosition(c.expected)))
            << "mode " << c.mode << (c.input ? " input" : " gain");
    }
}

TEST_F(EditorSync, IdleCallsThreeMillisecondsApartUpdateEveryFourthWithTheMean) {
    // Sets the start of the interval. Nine milliseconds later, at 5009, an update is not yet due,
    // at 5012 it is; the means are 0.45 and then 0.3 for the level, and 0.5 twice for the
    // activity.
    idleAt(5000);
    const double readings[] = {0.1, 0.3, 0.5, 0.9, 0.2, 0.2, 0.2, 0.6};
    const double activities[] = {0, 1, 1, 0, 0.5, 0.5, 0.5, 0.5};
    float shown = needle->getValue();
    uint32_t tick = 5000;
    for (int call = 0; call < 8; ++call) {
        setReadings(readings[call], readings[call]);
        for (ChannelProcessor& channel : engine().channels) channel.limiter.activity = activities[call];
        idleAt(tick += 3);
        if (call % 4 == 3) {
            double level = 0, activity = 0;
            for (int i = call - 3; i <= call; ++i) {
                level += readings[i];
                activity += activities[i];
            }
            shown = static_cast<float>(needlePosition(level / 4));
            EXPECT_EQ(lamp->getValue(), static_cast<float>(activity / 4)) << "call " << call;
        }
        EXPECT_EQ(needle->getValue(), shown) << "call " << call;
    }
    EXPECT_EQ(lamp->frameForValue(), 5);
}

TEST_F(EditorSync, ClipTurnsTheLabelRedForHalfASecondAfterTheLastClip) {
    struct Step {
        uint32_t tick;
        bool clip;
        bool red;
    };
    // The hold restarts with every clip: the one at 10400 keeps the label red to 10899 and lets it
    // go at 10900, although the one at 10020 alone would have ended at 10520. The last clip leaves
    // it red for the pixel check below.
    const Step steps[] = {
        {10000, false, false}, {10020, true, true},  {10300, false, true}, {10400, true, true},
        {10899, false, true},  {10900, false, false}, {11000, false, false}, {11010, true, true},
    };
    for (const Step& s : steps) {
        if (s.clip) engine().channels[0].curve.overRange = true;
        idleAt(s.tick);
        EXPECT_EQ(label->getFontColor(), s.red ? kRedCColor : kBlackCColor) << "tick " << s.tick;
        EXPECT_FALSE(engine().channels[0].curve.overRange.load());
    }
    // The label on screen is red too: some text pixel leans to red.
    bool redPixel = false;
    for (int32_t x = 1; x < 100 && !redPixel; ++x)
        for (int32_t y = 1; y < 10 && !redPixel; ++y) {
            const uint32_t p = frame()->pixelAt(x, y);
            redPixel = ((p >> 16) & 0xff) > 0xa0 && ((p >> 8) & 0xff) < 0x40 && (p & 0xff) < 0x40;
        }
    EXPECT_TRUE(redPixel);
}

TEST_F(EditorSync, ClipSeenBeforeAReopenStillShowsInTheNewWindow) {
    // The other clip flag, on the other channel, must light the label as well. The time of the
    // clip outlives the window, so the new label goes black at 10000 + 500.
    engine().channels[1].satClipped = true;
    idleAt(10000);
    EXPECT_EQ(label->getFontColor(), kRedCColor);
    gui->close();
    openWindow();
    auto* reopened = findLabel();
    EXPECT_EQ(reopened->getFontColor(), kRedCColor);
    idleAt(10500);
    EXPECT_EQ(reopened->getFontColor(), kBlackCColor);
}

}  // namespace
