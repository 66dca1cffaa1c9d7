// The frame: reference counting of the views it holds, dirty tracking and the
// idle redraw into the offscreen image, event dispatch and the recursive lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "toolkit_test_support.h"

using namespace toolkit_test;

namespace {

// Tests drive a CFrame without a parent window, so everything it draws lands in an offscreen image
// that pixelAt reads back. A test adds views, calls idle to bring the image up to date and
// compares single pixels, or feeds mouse events in and watches control values and listeners. The
// fixture owns one reference to the frame; a test that gives it up early must set the pointer to
// null, or TearDown would release it a second time. Reference and live counts stand in for
// destructor checks.
struct FrameFixture : ::testing::Test {
    CFrame* frame = new CFrame(CRect(0, 0, 120, 80), nullptr, nullptr);
    void TearDown() override {
        if (frame) frame->forget();
    }
};

}  // namespace

TEST_F(FrameFixture, AddRemoveAndDestroyReleaseEachViewExactlyOnce) {
    // Taken after the fixture built its frame, so the frame itself is in this count; that is why
    // the last check expects one less.
    const int32_t views = CView::getLiveCount();
    auto* kept = new CView(CRect(0, 0, 10, 10));
    auto* removed = new CView(CRect(10, 0, 20, 10));
    auto* held = new CView(CRect(20, 0, 30, 10));
    ASSERT_TRUE(frame->addView(kept));
    ASSERT_TRUE(frame->addView(removed));
    ASSERT_TRUE(frame->addView(held));
    EXPECT_FALSE(frame->addView(kept)) << "a view is held once";
    EXPECT_EQ(kept->getNbReference(), 1) << "adding takes over the creator's reference";

    held->remember();  // a second owner, as the editor keeps its option buttons
    EXPECT_TRUE(frame->removeView(held));
    EXPECT_EQ(held->getNbReference(), 1);
    EXPECT_EQ(held->getFrame(), nullptr);
    EXPECT_TRUE(frame->removeView(removed));  // the last reference: destroyed
    // Three views were created and one is gone: kept and held remain.
    EXPECT_EQ(CView::getLiveCount(), views + 2);
    EXPECT_FALSE(frame->removeView(removed)) << "no longer a child";

    EXPECT_TRUE(frame->addView(held));
    // Adding handed the test's only reference to the frame, so the test needs a new one to look at
    // the view after the frame is gone.
    held->remember();
    frame->forget();
    frame = nullptr;
    EXPECT_EQ(held->getNbReference(), 1) << "destroying the frame releases its reference once";
    held->forget();
    EXPECT_EQ(CView::getLiveCount(), views - 1) << "only the frame's own view count is gone";
}

TEST_F(FrameFixture, RemoveWithoutForgetKeepsTheReferenceAndBitmapsAreShared) {
    const int32_t bitmaps = CBitmap::getLiveCount();
    CBitmap* strip = makeStrip(10, 10, 2);
    auto* a = new COnOffButton(CRect(0, 0, 10, 10), nullptr, 1, strip);
    auto* b = new COnOffButton(CRect(10, 0, 20, 10), nullptr, 2, strip);
    frame->setBackground(strip);
    EXPECT_EQ(strip->getNbReference(), 4) << "creator, two controls and the frame";
    frame->addView(a);
    frame->addView(b);
    // With false the frame lets go of the view but leaves its reference alone, so the count stays
    // 1 and the test has to release it.
    EXPECT_TRUE(frame->removeView(a, false));
    EXPECT_EQ(a->getNbReference(), 1);
    a->forget();
    // Destroying the button gave back its share of the strip, 4 to 3; the frame then gives back
    // two more, its background and the one held by b.
    EXPECT_EQ(strip->getNbReference(), 3);
    frame->forget();
    frame = nullptr;
    EXPECT_EQ(strip->getNbReference(), 1);
    strip->forget();
    EXPECT_EQ(CBitmap::getLiveCount(), bitmaps);
}

TEST_F(FrameFixture, IdleRedrawsWhatChangedAndOnlyThen) {
    CBitmap* background = makeFlat(120, 80, 0xFF102030u);
    CBitmap* strip = makeStrip(20, 10, 5);
    frame->setBackground(background);
    auto* display = new CMovieBitmap(CRect(10, 10, 30, 20), nullptr, 7, 5, 10, strip);
    frame->addView(display);
    // The frame and the display hold their own references by now, so the bitmaps outlive these
    // calls.
    background->forget();
    strip->forget();

    EXPECT_EQ(frame->pixelAt(5, 5), 0xFF000000u) << "nothing is drawn before the first idle pass";
    frame->idle();
    EXPECT_EQ(frame->pixelAt(5, 5), 0xFF102030u);
    EXPECT_EQ(frame->pixelAt(15, 15), frameColour(0));
    EXPECT_FALSE(display->isDirty());

    // Stored from another thread, as the effect does during automation.
    std::thread([display] { display->setValue(1.0f); }).join();
    EXPECT_TRUE(display->isDirty());
    EXPECT_EQ(frame->pixelAt(15, 15), frameColour(0)) << "setting a value does not draw";
    frame->idle();
    // Value 1 selects the last of the five frames, number 4, whose colour works out as 0xFF946CCB.
    EXPECT_EQ(frame->pixelAt(15, 15), frameColour(4));
    EXPECT_FALSE(display->isDirty());

    display->setValue(0.5f);
    display->setValue(1.0f);
    // Dirtiness compares the current value with the one last drawn, so passing through 0.5 leaves
    // no trace.
    EXPECT_FALSE(display->isDirty()) << "back to the value last drawn";

    // Removal drops the frame's reference; without this one the display would be destroyed and
    // could not be added again below.
    display->remember();
    frame->removeView(display);
    frame->idle();
    EXPECT_EQ(frame->pixelAt(15, 15), 0xFF102030u) << "a removed view's area is redrawn";
    frame->addView(display);
    frame->idle();
    // The value has not changed since it was last drawn, so adding a view must by itself cause a
    // redraw.
    EXPECT_EQ(frame->pixelAt(15, 15), frameColour(4));
}

TEST_F(FrameFixture, LaterViewsLieOnTopAndAlphaIsComposited) {
    auto* below = new CView(CRect(0, 0, 40, 40));
    CBitmap* red = makeFlat(40, 40, 0xFFFF0000u);
    below->setBackground(red);
    red->forget();
    // Half-transparent blue, premultiplied.
    auto* above = new CView(CRect(20, 20, 60, 60));
    CBitmap* blue = makeFlat(40, 40, 0x80000080u);
    above->setBackground(blue);
    blue->forget();
    frame->addView(below);
    frame->addView(above);
    frame->idle();
    EXPECT_EQ(frame->pixelAt(10, 10), 0xFFFF0000u);
    // Red keeps (255 - 128) / 255 of its 255, which is 0x7F, and the premultiplied blue 0x80 is
    // added as it is.
    EXPECT_EQ(frame->pixelAt(30, 30), 0xFF7F0080u) << "blue at half alpha over red";
    EXPECT_EQ(frame->pixelAt(50, 50), 0xFF000080u) << "over the black ground";

    // Redrawing only the lower view still keeps the upper one on top.
    below->setDirty();
    frame->idle();
    // Had only the lower view been painted, this pixel would now be plain red, 0xFFFF0000.
    EXPECT_EQ(frame->pixelAt(30, 30), 0xFF7F0080u);
}

TEST_F(FrameFixture, TextLabelDrawsItsTextInTheFontColour) {
    auto* label = new CTextLabel(CRect(0, 0, 100, 12), " 0.2.168");
    label->setBackColor(kTransparentCColor);
    label->setFontColor(kBlackCColor);
    label->setFrameColor(kTransparentCColor);
    label->setHoriAlign(kLeftText);
    label->setTransparency(true);
    label->setFont(kNormalFontVerySmall);
    CBitmap* white = makeFlat(120, 80, 0xFFFFFFFFu);
    frame->setBackground(white);
    white->forget();
    frame->addView(label);

    // Counts the pixels of the label's own 100 x 12 area that pass the test. It takes a plain
    // function pointer, so the lambdas passed in cannot capture.
    auto inked = [this](uint32_t (*test)(uint32_t)) {
        int32_t count = 0;
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 100; ++x) count += test(frame->pixelAt(x, y)) ? 1 : 0;
        return count;
    };
    frame->idle();
    // On a white ground dark ink shows as a low blue channel.
    const int32_t dark = inked([](uint32_t p) -> uint32_t { return (p & 0xFF) < 0x80; });
    EXPECT_GT(dark, 20) << "the text is drawn";
    EXPECT_EQ(frame->pixelAt(99, 11), 0xFFFFFFFFu) << "transparent: no background, no frame";

    label->setFontColor(kRedCColor);
    frame->idle();
    // Red ink lowers blue just as black does but leaves red high, so the same threshold on blue
    // picks the same pixels and the counts can be equal.
    const int32_t red = inked([](uint32_t p) -> uint32_t {
        return ((p >> 16) & 0xFF) > 0xC0 && (p & 0xFF) < 0x80;
    });
    EXPECT_EQ(red, dark) << "the same glyphs, now red";
}

TEST_F(FrameFixture, PressesGoToTheTopmostViewWhichKeepsTheGesture) {
    RecordingListener listener;
    CBitmap* strip = makeStrip(20, 20, 103);
    auto* knob = new CAnimKnob(CRect(0, 0, 20, 20), &listener, 3, 103, 20, strip);
    strip->forget();
    frame->addView(knob);
    CEditor* noEditor = frame->getEditor();
    EXPECT_EQ(noEditor, nullptr);

    // Linear mode needs an editor; without one the knob is circular: a press to
    // the right of the centre, then a drag far outside the knob.
    knob->setStartAngle(3.1415927f);
    // The sweep starts at the left and runs over the top to the right: the right edge is 1 and
    // straight above the centre is (pi/2 - pi) / -pi = 0.5.
    knob->setRangeAngle(-3.1415927f);
    frame->onMouseDown(CPoint(19, 10), kLButton);
    EXPECT_NEAR(knob->getValue(), 1.0f, 0.05f);
    frame->onMouseMoved(CPoint(10, -50), kLButton);
    EXPECT_NEAR(knob->getValue(), 0.5f, 0.01f) << "moves outside the view still reach it";
    frame->onMouseUp(CPoint(10, -50), 0);
    const std::size_t told = listener.values.size();
    // This point is the 0 end of the sweep, so a gesture still alive would change the value and
    // tell the listener.
    frame->onMouseMoved(CPoint(0, 10), 0);
    EXPECT_EQ(listener.values.size(), told) << "the gesture ended with the release";
    EXPECT_EQ(frame->getCurrentMouseButtons(), 0);
    EXPECT_EQ(frame->getCurrentMouseLocation(), CPoint(0, 10));
}

namespace {

// Removes the control it hears from, as an editor folding in a panel would.
struct RemovingListener : CControlListener {
    // This drops the frame's reference, the only one the test below leaves on the button, while
    // the button is still inside its own mouse handling.
    void valueChanged(CControl* control) override { control->getFrame()->removeView(control); }
};

}  // namespace

TEST_F(FrameFixture, AViewRemovedByItsOwnClickLivesUntilTheClickIsDone) {
    const int32_t views = CView::getLiveCount();
    RemovingListener listener;
    CBitmap* strip = makeStrip(10, 10, 2);
    frame->addView(new COnOffButton(CRect(0, 0, 10, 10), &listener, 1, strip, kPreListenerUpdate));
    strip->forget();
    frame->onMouseDown(CPoint(5, 5), kLButton);  // the button redraws after its listener ran
    EXPECT_EQ(frame->getNbViews(), 0);
    EXPECT_EQ(CView::getLiveCount(), views);
    // The release arrives when the pressed view no longer exists and must not be passed to it.
    frame->onMouseUp(CPoint(5, 5), 0);
}

TEST_F(FrameFixture, ItsLockIsRecursiveAndExcludesOtherThreads) {
    frame->lock();
    frame->lock();  // as the editor's idle does inside event handling
    std::atomic<bool> entered{false};
    std::thread other([&] {
        frame->lock();
        entered = true;
        frame->unlock();
    });
    frame->unlock();
    // Gives the other thread time to reach the lock. A slow start can only hide a failure, not
    // cause one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered) << "still held once";
    frame->unlock();
    // Joining before the check makes sure the thread has been through the lock.
    other.join();
    EXPECT_TRUE(entered);
}

TEST(Frame, WithAParentButNoDisplayItIsNotValid) {
    const char* saved = std::getenv("DISPLAY");
    // Copied because setenv may invalidate the text getenv returned; afterwards saved is only
    // tested for null.
    const std::string display = saved ? saved : "";
    setenv("DISPLAY", ":4711", 1);
    auto* frame = new CFrame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(uintptr_t{0x1234}), nullptr);
    EXPECT_FALSE(frame->isValid());
    // Calls on an invalid frame have to be harmless, since a host may go on making them.
    frame->idle();
    frame->onMouseDown(CPoint(1, 1), kLButton);
    frame->forget();
    // The environment belongs to the whole process, so later tests that open the default display
    // need it back, and unset rather than empty if it was missing.
    if (saved)
        setenv("DISPLAY", display.c_str(), 1);
    else
        unsetenv("DISPLAY");

    // Without a parent no display is needed, so the same class is valid here.
    auto* offscreen = new CFrame(CRect(0, 0, 50, 50), nullptr, nullptr);
    EXPECT_TRUE(offscreen->isValid());
    offscreen->forget();
}
