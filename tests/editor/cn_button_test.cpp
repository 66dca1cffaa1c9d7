// The multi-state option button: stepping, wrap-around, the right button, the
// Control + left reset and when the listener hears of a change.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "cbitmap.h"
#include "cframe.h"
#include "cn_button.h"

namespace {

// Drives one multi-state button without the editor around it and checks its value, the line of the
// strip it paints and what its listener hears. A click goes straight to the button's mouse
// handler, past the frame's routing, and the frame's idle pass then paints the result, so the
// colour of one pixel tells the line shown. The listener records each call, so a test can count
// them and see whether the redraw came first.
constexpr int32_t kLineWidth = 8;
constexpr int32_t kLineHeight = 14;

// One solid colour per line, so the line on screen can be told by one pixel.
uint32_t lineColour(int32_t line) { return 0xff000000u | static_cast<uint32_t>(0x10 + 0x20 * line) << 8; }

CBitmap* makeLines(int32_t lines) {
    std::vector<uint32_t> pixels;
    for (int32_t line = 0; line < lines; ++line)
        pixels.insert(pixels.end(), kLineWidth * kLineHeight, lineColour(line));
    return new CBitmap(kLineWidth, lines * kLineHeight, std::move(pixels), true);
}

struct Heard {
    float value;
    bool drawn;  // the new line was on screen when the listener heard of it
};

struct RecordingListener : CControlListener {
    std::vector<Heard> heard;
    void valueChanged(CControl* control) override {
        heard.push_back({control->getValue(), !control->isDirty()});
    }
};

// A frame without an editor: the button's "redraw now" is the frame's own idle pass.
class OptionButton : public ::testing::Test {
protected:
    // Makes a new frame each time, so a test that builds twice must forget the old one first. The
    // idle pass at the end leaves the button clean before the first click; neither it nor setValue
    // tells the listener.
    void build(int32_t states, float value, int32_t style = kPostListenerUpdate) {
        frame = new CFrame(CRect(0, 0, 40, 40), nullptr, nullptr);
        ASSERT_TRUE(frame->isValid());
        CBitmap* lines = makeLines(states);
        button = new CNButton(CRect(10, 10, 10 + kLineWidth, 10 + kLineHeight), &listener, 7, lines, style);
        lines->forget();
        frame->addView(button);
        button->setValue(value);
        frame->idle();
    }
    void TearDown() override {
        if (frame) frame->forget();
    }
    void click(int32_t buttons) { button->mouse(nullptr, CPoint(12, 12), buttons); }
    uint32_t shown() {
        frame->idle();
        return frame->pixelAt(12, 12);
    }

    RecordingListener listener;
    CFrame* frame = nullptr;
    CNButton* button = nullptr;
};

struct ClickCase {
    const char* name;
    int32_t states;
    float start;
    int32_t buttons;
    std::vector<float> after;  // the value after each click
};

// A step is 1 / (states - 1), and a step past either end lands on the other: with 5 states 0.25 is
// added, so 1.0 goes to 0.0, while 0.3 goes to 0.55 and shows line trunc(0.55 x 4) = 2.
TEST_F(OptionButton, StepsAndWrapsAtBothEnds) {
    const ClickCase cases[] = {
        {"3 states forward", 3, 0.0f, kLButton, {0.5f, 1.0f, 0.0f}},
        {"3 states backward", 3, 0.0f, kRButton, {1.0f, 0.5f, 0.0f}},
        {"2 states left", 2, 0.0f, kLButton, {1.0f, 0.0f, 1.0f}},
        {"2 states right", 2, 0.0f, kRButton, {1.0f, 0.0f, 1.0f}},
        {"5 states wrap forward", 5, 1.0f, kLButton, {0.0f, 0.25f}},
        {"5 states wrap backward", 5, 0.0f, kRButton, {1.0f, 0.75f}},
        {"between lines, not snapped", 5, 0.3f, kLButton, {0.55f}},
        {"Control with the right button steps", 3, 0.0f, kRButton | kControl, {1.0f}},
        {"Shift with the left button steps", 3, 0.0f, kLButton | kShift, {0.5f}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        listener.heard.clear();
        build(c.states, c.start);
        ASSERT_EQ(button->getStateCount(), c.states);
        for (size_t i = 0; i < c.after.size(); ++i) {
            click(c.buttons);
            EXPECT_FLOAT_EQ(button->getValue(), c.after[i]) << "click " << i + 1;
            // Shown by truncation: line trunc(value x (states - 1)).
            const auto line = static_cast<int32_t>(c.after[i] * static_cast<float>(c.states - 1));
            EXPECT_EQ(shown(), lineColour(line)) << "click " << i + 1;
        }
        EXPECT_EQ(listener.heard.size(), c.after.size());
        // Cleared as well as forgotten, or TearDown would release the last frame a second time.
        frame->forget();
        frame = nullptr;
    }
}

TEST_F(OptionButton, ControlLeftClickResetsToTheFirstLineAndTellsTwice) {
    build(5, 1.0f);
    EXPECT_EQ(shown(), lineColour(4));
    // From 1.0 an ordinary left step would wrap to 0.0 too; the two calls counted below are what
    // tells the reset apart.
    click(kLButton | kControl);
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(shown(), lineColour(0));
    // Once by the reset itself, once more by the ordinary end of the click.
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[0].value, 0.0f);
    EXPECT_EQ(listener.heard[1].value, 0.0f);
}

TEST_F(OptionButton, IgnoresTheMiddleButtonAndDisabledMouse) {
    build(3, 0.5f);
    click(kMButton);
    click(kMButton | kControl);
    // The click skips the frame, so it is the button itself that has to refuse it.
    button->setMouseEnabled(false);
    click(kLButton);
    EXPECT_EQ(button->getValue(), 0.5f);
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(OptionButton, StyleDecidesWhetherTheListenerHearsBeforeOrAfterTheRedraw) {
    build(3, 0.0f, kPostListenerUpdate);
    click(kLButton);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_TRUE(listener.heard[0].drawn);

    listener.heard.clear();
    button->setStyle(kPreListenerUpdate);
    click(kLButton);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_FALSE(listener.heard[0].drawn);
    EXPECT_EQ(shown(), lineColour(2));
}

TEST_F(OptionButton, ValuesOutsideTheRangeShowTheNearerEnd) {
    build(3, 0.0f);
    button->setValue(1.7f);
    EXPECT_EQ(shown(), lineColour(2));
    button->setValue(-0.6f);
    EXPECT_EQ(shown(), lineColour(0));
}

TEST(OptionButtonType, AnswersItsOwnNameAndItsBases) {
    // No frame takes this button over, so the test holds the reference and has to forget() it.
    CNButton* button = new CNButton(CRect(0, 0, 8, 14), nullptr, 0, nullptr);
    EXPECT_TRUE(button->isTypeOf("CNButton"));
    EXPECT_TRUE(button->isTypeOf("CControl"));
    EXPECT_TRUE(button->isTypeOf("CView"));
    EXPECT_FALSE(button->isTypeOf("COnOffButton"));
    EXPECT_EQ(button->getDefaultValue(), 0.0f);
    button->forget();
}

}  // namespace
