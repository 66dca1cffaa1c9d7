// The controls: film-strip frame selection, the knob's mouse modes, wheel and
// reset gesture, the on/off button's toggle and listener order, and the editor
// base's gesture notifications to the host.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "toolkit_test_support.h"

using namespace toolkit_test;

namespace {

// Drives the controls through a frame and its editor and reads the outcome in three places: the
// control's value, the calls noted by the listener and the host, and the pixels of the frame.
// Mouse and wheel events enter at the frame, which passes them to the control, and idle() brings
// pending changes to the screen. Each test gets a new effect, editor, frame and listener, but the
// host's gesture list is shared between tests and therefore cleared in SetUp.
struct ControlFixture : ::testing::Test {
    TestEffect effect;
    // Members are initialised in the order they are declared: the editor needs the address of
    // effect, and the two pointers below are taken from the finished editor. Reordering them would
    // read members that are not yet set.
    std::unique_ptr<TestEditor> ownedEditor = std::make_unique<TestEditor>(&effect);
    TestEditor* editor = ownedEditor.get();
    CFrame* frame = editor->getTestFrame();
    RecordingListener listener;

    void SetUp() override { hostGestures().clear(); }

    // Adds a control and draws everything once.
    template <typename Control>
    Control* add(Control* control) {
        frame->addView(control);
        frame->idle();
        return control;
    }
    // Angles run counter-clockwise from 3 o'clock. In a rectangle from (20, 20) to (60, 60), a
    // quarter turn at radius 15 gives (40, 25). The result is rounded to whole pixels, so tests
    // that aim at an angle allow a small tolerance.
    static CPoint atAngle(const CRect& r, double angle, double radius = 15) {
        const double cx = (r.left + r.right) / 2.0;
        const double cy = (r.top + r.bottom) / 2.0;
        return CPoint(static_cast<int32_t>(std::lround(cx + radius * std::cos(angle))),
                      static_cast<int32_t>(std::lround(cy - radius * std::sin(angle))));
    }
};

// The sweep of most of the editor's knobs, in radians.
constexpr float kStart = 3.8179078f;
// The negative sign makes the sweep clockwise. It ends at 3.818 - 4.474 = -0.656 radians, and its
// middle, at 1.581, points almost straight up.
constexpr float kRange = -4.473628f;

}  // namespace

TEST(FilmStrips, MovieBitmapAndKnobFramesFromValue) {
    struct Case {
        int32_t frames;
        float value;
        int32_t movieFrame;
        int32_t knobFrame;
    };
    // The expected frame is value * (frames - 1) rounded to the nearest, with halves going up:
    // 0.6914 * 140 = 96.8 gives 97, and 0.05 * 10 = 0.5 gives 1. Values outside 0 to 1 stop at the
    // first or last frame, and a value that is not a number selects frame 0.
    const Case cases[] = {
        {141, 0.0f, 0, 0},         {141, -0.5f, 0, 0},          {141, 13.0f / 140, 13, 13},
        {141, 0.6914f, 97, 97},    {141, 1.0f, 140, 140},       {141, 3.0f, 140, 140},
        {11, 0.04f, 0, 0},         {11, 0.05f, 1, 1},           {11, 0.96f, 10, 10},
        {103, 0.5f, 51, 51},       {2, 0.49f, 0, 0},            {2, 0.5f, 1, 1},
        {141, std::nanf(""), 0, 0},
    };
    // One strip serves all cases, even those with fewer frames, because only the computed frame
    // number is read and nothing is drawn.
    CBitmap* strip = makeStrip(4, 2, 141);
    for (const Case& c : cases) {
        auto* movie = new CMovieBitmap(CRect(0, 0, 4, 2), nullptr, 0, c.frames, 2, strip);
        auto* knob = new CAnimKnob(CRect(0, 0, 4, 2), nullptr, 0, c.frames, 2, strip);
        movie->setValue(c.value);
        knob->setValue(c.value);
        EXPECT_EQ(movie->frameForValue(), c.movieFrame) << c.frames << " frames, value " << c.value;
        EXPECT_EQ(knob->frameForValue(), c.knobFrame) << c.frames << " frames, value " << c.value;
        movie->forget();
        knob->forget();
    }
    strip->forget();
}

TEST_F(ControlFixture, FilmStripsShowTheSelectedFrameOnScreen) {
    CBitmap* strip = makeStrip(20, 10, 11);
    auto* lamp = add(new CMovieBitmap(CRect(10, 10, 30, 20), nullptr, 102, 11, 10, strip));
    auto* knob = add(new CAnimKnob(CRect(40, 10, 60, 20), nullptr, 3, 11, 10, strip));
    strip->forget();
    for (const float value : {0.0f, 0.3f, 0.75f, 1.0f}) {
        lamp->setValue(value);
        knob->setValue(value);
        frame->idle();
        // The lamp is read at its top left pixel and the knob at its bottom right one, so a frame
        // copied with a wrong offset shows at either end.
        EXPECT_EQ(frame->pixelAt(10, 10), frameColour(lamp->frameForValue())) << value;
        EXPECT_EQ(frame->pixelAt(59, 19), frameColour(knob->frameForValue())) << value;
    }
    EXPECT_EQ(frame->pixelAt(29, 19), frameColour(10));
}

TEST_F(ControlFixture, CircularKnobFollowsThePointerAngleAndHoldsItsEnds) {
    CBitmap* strip = makeStrip(40, 40, 103);
    const CRect r(20, 20, 60, 60);
    auto* knob = add(new CAnimKnob(r, &listener, 5, 103, 40, strip));
    strip->forget();
    knob->setStartAngle(kStart);
    knob->setRangeAngle(kRange);
    ASSERT_EQ(editor->getKnobMode(), kCircularMode);

    frame->onMouseDown(atAngle(r, kStart + 0.25 * kRange), kLButton);
    // Rounding to whole pixels at radius 15 shifts the angle by at most about 0.047 radians, or
    // 0.011 of the sweep, which the tolerance covers.
    EXPECT_NEAR(knob->getValue(), 0.25f, 0.02f) << "jumps to the pointer";
    frame->onMouseMoved(atAngle(r, kStart + 0.75 * kRange), kLButton);
    EXPECT_NEAR(knob->getValue(), 0.75f, 0.02f);
    // Into the gap below the knob, past the end: it stays at 1 and does not wrap to 0.
    frame->onMouseMoved(atAngle(r, kStart + 1.05 * kRange), kLButton);
    EXPECT_EQ(knob->getValue(), 1.0f);
    // Straight down is slightly nearer the start of the sweep than its end, 0.894 against 0.915
    // radians. Staying at 1 therefore depends on the drag so far, not on which end is closer.
    frame->onMouseMoved(atAngle(r, -3.1415927 / 2), kLButton);
    EXPECT_EQ(knob->getValue(), 1.0f);
    frame->onMouseUp(atAngle(r, -3.1415927 / 2), 0);
    EXPECT_EQ(listener.values.back(), 1.0f);

    // A press in the gap nearer the start goes to 0.
    frame->onMouseDown(atAngle(r, kStart + 0.05), kLButton);
    EXPECT_EQ(knob->getValue(), 0.0f);
    frame->onMouseUp(atAngle(r, kStart + 0.05), 0);
    frame->idle();
    EXPECT_EQ(frame->pixelAt(40, 40), frameColour(0));

    // Two presses and two releases give two pairs; the moves in between must not open gestures of
    // their own.
    const std::vector<std::pair<int32_t, int32_t>> gestures = {
        {audioMasterBeginEdit, 5}, {audioMasterEndEdit, 5}, {audioMasterBeginEdit, 5}, {audioMasterEndEdit, 5}};
    EXPECT_EQ(hostGestures(), gestures) << "each gesture reaches the host once";
}

TEST_F(ControlFixture, LinearAndRelativeModesMoveFromTheValueHeld) {
    CBitmap* strip = makeStrip(40, 40, 103);
    const CRect r(20, 20, 60, 60);
    auto* knob = add(new CAnimKnob(r, &listener, 1, 103, 40, strip));
    strip->forget();
    knob->setStartAngle(kStart);
    knob->setRangeAngle(kRange);

    ASSERT_TRUE(editor->setKnobMode(kLinearMode));
    knob->setValue(0.5f);
    frame->onMouseDown(CPoint(25, 50), kLButton);
    EXPECT_EQ(knob->getValue(), 0.5f) << "no jump on the press";
    frame->onMouseMoved(CPoint(90, 0), kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.75f) << "50 pixels up of 200, sideways ignored";
    // This is 200 pixels below the press, a full range down, so 0.5 would become -0.5 without the
    // limit.
    frame->onMouseMoved(CPoint(25, 250), kLButton);
    EXPECT_EQ(knob->getValue(), 0.0f) << "clamped";
    frame->onMouseUp(CPoint(25, 250), 0);

    ASSERT_TRUE(editor->setKnobMode(kRelativCircularMode));
    knob->setValue(0.5f);
    // The value follows the angle turned since the press, in steps of an eighth of
    // a turn, whatever the absolute angle: a quarter turn counter-clockwise (against
    // the sweep), then back and an eighth further clockwise.
    constexpr double kEighth = 3.1415927 / 4;
    frame->onMouseDown(atAngle(r, 0), kLButton);
    for (const int step : {1, 2}) frame->onMouseMoved(atAngle(r, step * kEighth), kLButton);
    // A quarter turn is 1.571 of the 4.474 radians in the sweep, so the value drops by 0.351 to
    // about 0.149.
    EXPECT_NEAR(knob->getValue(), 0.5f - 2 * kEighth / 4.473628, 0.02f);
    for (const int step : {1, 0, -1}) frame->onMouseMoved(atAngle(r, step * kEighth), kLButton);
    frame->onMouseUp(atAngle(r, -kEighth), 0);
    // The drag ends an eighth of a turn clockwise from the press, which adds 0.176 to the 0.5 held
    // then and gives about 0.676.
    EXPECT_NEAR(knob->getValue(), 0.5f + kEighth / 4.473628, 0.02f);

    // An unknown mode is refused and the mode in force stays.
    EXPECT_FALSE(editor->setKnobMode(7));
    EXPECT_EQ(editor->getKnobMode(), kRelativCircularMode);
}

TEST_F(ControlFixture, WheelStepsByTheIncrementAndStopsAtTheEnds) {
    CBitmap* strip = makeStrip(40, 40, 7);
    auto* knob = add(new CAnimKnob(CRect(0, 0, 40, 40), &listener, 10, 7, 40, strip));
    strip->forget();
    knob->setWheelInc(1.0f / 7);
    for (int32_t step = 1; step <= 3; ++step) {
        EXPECT_TRUE(frame->onWheel(CPoint(20, 20), 1.0f, 0));
        EXPECT_FLOAT_EQ(knob->getValue(), step / 7.0f);
    }
    frame->onWheel(CPoint(20, 20), -1.0f, 0);
    EXPECT_FLOAT_EQ(knob->getValue(), 2 / 7.0f);
    // Twenty steps of 1/7 would add almost 2.9, so the value stops at 1.
    frame->onWheel(CPoint(20, 20), 20.0f, 0);
    EXPECT_EQ(knob->getValue(), 1.0f);
    const std::size_t told = listener.values.size();
    frame->onWheel(CPoint(20, 20), 1.0f, 0);
    EXPECT_EQ(listener.values.size(), told) << "no change at the end, nothing told";
    // Every change told to the listener comes with one begin and one end of a gesture for the
    // host.
    EXPECT_EQ(hostGestures().size(), 2 * told);

    // The host's wheel goes to the view under the pointer.
    knob->setValue(0);
    // The editor's onWheel takes only a distance, so this move must come first to establish which
    // view is under the pointer.
    frame->onMouseMoved(CPoint(5, 5), 0);
    EXPECT_TRUE(editor->onWheel(1.0f));
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f / 7);
}

TEST_F(ControlFixture, ControlClickResetsAKnobToItsDefault) {
    CBitmap* strip = makeStrip(40, 40, 103);
    auto* knob = add(new CAnimKnob(CRect(0, 0, 40, 40), &listener, 4, 103, 40, strip));
    strip->forget();
    EXPECT_EQ(knob->getDefaultValue(), 0.5f);
    knob->setValue(0.9f);
    frame->onMouseDown(CPoint(20, 35), kLButton | kControl);
    EXPECT_EQ(knob->getValue(), 0.5f);
    frame->onMouseMoved(CPoint(20, 0), kLButton | kControl);
    EXPECT_EQ(knob->getValue(), 0.5f) << "a reset starts no drag";
    frame->onMouseUp(CPoint(20, 0), kControl);
    // Only the reset is heard: neither the setValue call before it nor the move after it reaches
    // the listener.
    EXPECT_EQ(listener.values, std::vector<float>{0.5f});
    const std::vector<std::pair<int32_t, int32_t>> gestures = {{audioMasterBeginEdit, 4},
                                                                {audioMasterEndEdit, 4}};
    EXPECT_EQ(hostGestures(), gestures);

    // A listener that takes modifier clicks keeps the knob where it is.
    listener.modifierAnswer = 1;
    knob->setValue(0.9f);
    frame->onMouseDown(CPoint(20, 35), kLButton | kControl);
    frame->onMouseUp(CPoint(20, 35), 0);
    EXPECT_EQ(knob->getValue(), 0.9f);
    // Both control clicks are counted, so the listener was asked during the first one too, and its
    // answer then let the reset go ahead.
    EXPECT_EQ(listener.modifierClicks, 2);
}

TEST_F(ControlFixture, OnOffButtonTogglesByItsIntegerPart) {
    CBitmap* strip = makeStrip(30, 30, 2);
    auto* button = add(new COnOffButton(CRect(0, 0, 30, 30), &listener, 100, strip));
    strip->forget();
    // The value is cut to an integer and the button goes to 1 if that is zero, otherwise to 0. So
    // 0.99 and -0.5 both count as off and become 1, while 2 counts as on and becomes 0.
    const struct {
        float before;
        float after;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}, {0.99f, 1.0f}, {2.0f, 0.0f}, {-0.5f, 1.0f}};
    for (const auto& c : cases) {
        button->setValue(c.before);
        frame->onMouseDown(CPoint(5, 5), kLButton);
        frame->onMouseUp(CPoint(5, 5), 0);
        EXPECT_EQ(button->getValue(), c.after) << c.before;
        // No idle() call comes before this read, so the click itself must have redrawn the button.
        EXPECT_EQ(frame->pixelAt(5, 5), frameColour(c.after == 0 ? 0 : 1));
    }
    const std::size_t told = listener.values.size();
    frame->onMouseDown(CPoint(5, 5), kRButton);
    frame->onMouseDown(CPoint(5, 5), kMButton);
    button->mouse(nullptr, CPoint(5, 5), -1);  // reads the state: the middle button
    EXPECT_EQ(listener.values.size(), told) << "only the left button toggles";
}

namespace {

uint32_t seenOnScreen = 0;
// The callback receives only the control, so the frame it should look at is handed over here and
// must be set before the click.
CFrame* watchedFrame = nullptr;

void lookAtScreen(CControl*) { seenOnScreen = watchedFrame->pixelAt(1, 1); }

}  // namespace

TEST_F(ControlFixture, ListenerHearsAfterOrBeforeTheRedrawByStyle) {
    CBitmap* strip = makeStrip(30, 30, 2);
    auto* post = add(new COnOffButton(CRect(0, 0, 30, 30), &listener, 1, strip));
    auto* pre = add(new COnOffButton(CRect(0, 0, 30, 30), &listener, 2, strip, kPreListenerUpdate));
    strip->forget();
    watchedFrame = frame;
    listener.onChange = lookAtScreen;
    // Both buttons cover the same rectangle, so one has to leave before the click. Passing false
    // keeps the removed button alive, because it is added again below.
    frame->removeView(pre, false);
    frame->onMouseDown(CPoint(1, 1), kLButton);
    EXPECT_EQ(seenOnScreen, frameColour(1)) << "style 0: the new state was already on screen";
    EXPECT_TRUE(editor->sawInIdleFlag) << "the redraw ran through the editor's idle pump";

    frame->removeView(post);
    frame->addView(pre);
    // Draws the button in its off state first, so the screen holds a known old picture when the
    // listener looks.
    frame->idle();
    frame->onMouseDown(CPoint(1, 1), kLButton);
    EXPECT_EQ(seenOnScreen, frameColour(0)) << "style 1: told before the redraw";
    frame->idle();
    EXPECT_EQ(frame->pixelAt(1, 1), frameColour(1));
}

TEST_F(ControlFixture, EditorBaseRectangleKeysAndIdlePump) {
    EXPECT_EQ(editor->getRect().right, 200);
    EXPECT_EQ(editor->getRect().bottom, 100);
    EXPECT_FALSE(editor->onKeyDown('a', 0, 0)) << "no view takes keys";
    EXPECT_FALSE(editor->isOpen());
    EXPECT_TRUE(editor->open(reinterpret_cast<void*>(uintptr_t{42})));
    EXPECT_TRUE(editor->isOpen());
    editor->close();
    EXPECT_FALSE(editor->isOpen());

    // The variable is static so that the lambda can read it without a capture.
    static uint32_t now = 1000;
    CEditor::setTickSource([] { return now; });
    EXPECT_EQ(CEditor::getTicks(), 1000u);
    // The tick source belongs to the class, not to this editor, so it is taken out again before
    // other tests run.
    CEditor::setTickSource(nullptr);

    // Earlier work may already have run the idle pump, so the test checks the increase and not a
    // total.
    const int32_t before = editor->idleCalls;
    editor->doIdleStuff();
    EXPECT_EQ(editor->idleCalls, before + 1);
    EXPECT_TRUE(editor->sawInIdleFlag);
    // The flag is up only while the pump runs: the editor saw it set during the call, and it is
    // down again afterwards.
    EXPECT_FALSE(editor->isInIdleStuff());
}
