// The X11 window backend under a real X server (Xvfb): a host's parent
// window, the frame's child window in it, clicks through XTest, and the window's
// pixels against the offscreen image. Skipped without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "toolkit_test_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "x11_input.h"

using namespace toolkit_test;

namespace {

// The host side: its own connection and a top-level window to host the editor.
struct HostWindow : ::testing::Test {
    Display* display = nullptr;
    Window parent = 0;

    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) GTEST_SKIP() << "no X display";
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
        XMapRaised(display, parent);
        XSync(display, False);
    }
    void TearDown() override {
        if (!display) return;
        if (parent) XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
    void* parentHandle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(parent)); }

    // The frame's child window, once it exists.
    Window child() const {
        Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, parent, &root, &up, &children, &count);
        const Window found = count > 0 ? children[0] : 0;
        if (children) XFree(children);
        return found;
    }

    // Pumps the frame until condition holds (or about two seconds pass).
    template <typename Condition>
    bool pumpUntil(CFrame* frame, Condition condition) {
        for (int i = 0; i < 200; ++i) {
            frame->idle();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Moves the pointer to a point of the parent window (which may lie outside it).
    void moveTo(int32_t x, int32_t y) { x11_test::moveTo(display, parent, x, y); }
    void clickAt(int32_t x, int32_t y, unsigned int button) { x11_test::click(display, parent, x, y, button); }

    uint32_t windowPixel(Window window, int32_t x, int32_t y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixel;
    }
};

}  // namespace

TEST_F(HostWindow, ChildWindowShowsTheImageAndTakesClicks) {
    RecordingListener listener;
    auto* frame = new CFrame(CRect(0, 0, 120, 60), parentHandle(), nullptr);
    ASSERT_TRUE(frame->isValid());
    CBitmap* background = makeFlat(120, 60, 0xFF336699u);
    CBitmap* strip = makeStrip(30, 30, 2);
    frame->setBackground(background);
    auto* button = new COnOffButton(CRect(10, 10, 40, 40), &listener, 1, strip);
    frame->addView(button);
    background->forget();
    strip->forget();

    ASSERT_TRUE(pumpUntil(frame, [&] { return child() != 0; }));
    const Window window = child();
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    EXPECT_EQ(attributes.width, 120);
    EXPECT_EQ(attributes.height, 60);
    ASSERT_TRUE(pumpUntil(frame, [&] { return windowPixel(window, 100, 50) == 0x336699u; }));
    EXPECT_EQ(windowPixel(window, 20, 20), frame->pixelAt(20, 20) & 0xFFFFFFu);

    clickAt(20, 20, Button1);
    ASSERT_TRUE(pumpUntil(frame, [&] { return !listener.values.empty(); }));
    EXPECT_EQ(button->getValue(), 1.0f);
    ASSERT_TRUE(pumpUntil(frame, [&] { return windowPixel(window, 20, 20) == (frameColour(1) & 0xFFFFFFu); }));

    clickAt(20, 20, Button3);
    clickAt(20, 20, Button1);
    ASSERT_TRUE(pumpUntil(frame, [&] { return listener.values.size() == 2; }));
    EXPECT_EQ(button->getValue(), 0.0f) << "the right click did nothing";
    frame->forget();
    XSync(display, False);
    EXPECT_EQ(child(), 0u) << "closing removes the child window";
}

TEST_F(HostWindow, WheelAndMotionReachTheFrame) {
    RecordingListener listener;
    auto* frame = new CFrame(CRect(0, 0, 100, 100), parentHandle(), nullptr);
    ASSERT_TRUE(frame->isValid());
    CBitmap* strip = makeStrip(40, 40, 11);
    auto* knob = new CAnimKnob(CRect(0, 0, 40, 40), &listener, 2, 11, 40, strip);
    strip->forget();
    knob->setWheelInc(0.1f);
    frame->addView(knob);
    frame->idle();

    clickAt(20, 20, Button4);  // one step up
    ASSERT_TRUE(pumpUntil(frame, [&] { return !listener.values.empty(); }));
    EXPECT_FLOAT_EQ(knob->getValue(), 0.1f);
    EXPECT_EQ(frame->getCurrentMouseLocation(), CPoint(20, 20));
    EXPECT_EQ(frame->getCurrentMouseButtons(), 0);

    // A drag from the right edge (value 1 of a sweep from 9 to 3 o'clock over 12)
    // to straight above the centre (0.5), held while the frame is pumped.
    knob->setStartAngle(3.1415927f);
    knob->setRangeAngle(-3.1415927f);
    moveTo(38, 20);
    XTestFakeButtonEvent(display, Button1, True, 0);
    XSync(display, False);
    ASSERT_TRUE(pumpUntil(frame, [&] { return knob->getValue() > 0.95f; }));
    EXPECT_EQ(frame->getCurrentMouseButtons(), kLButton);
    moveTo(20, 80);
    moveTo(20, -30);
    ASSERT_TRUE(pumpUntil(frame, [&] { return std::fabs(knob->getValue() - 0.5f) < 0.02f; }));
    XTestFakeButtonEvent(display, Button1, False, 0);
    moveTo(38, 20);
    for (int i = 0; i < 10; ++i) frame->idle();
    EXPECT_NEAR(knob->getValue(), 0.5f, 0.02f) << "the release ended the drag";
    frame->forget();
}

TEST_F(HostWindow, HostDestroyingItsWindowFirstIsSurvived) {
    auto* frame = new CFrame(CRect(0, 0, 50, 50), parentHandle(), nullptr);
    ASSERT_TRUE(frame->isValid());
    frame->idle();
    XDestroyWindow(display, parent);
    parent = 0;
    XSync(display, False);
    for (int i = 0; i < 5; ++i) frame->idle();
    EXPECT_EQ(frame->getCurrentMouseButtons(), 0);
    frame->forget();  // destroys a window that is already gone
}

TEST_F(HostWindow, AParentThatDoesNotExistFailsCleanly) {
    auto* frame = new CFrame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(uintptr_t{0x7fffff01}), nullptr);
    EXPECT_FALSE(frame->isValid());
    frame->forget();
    auto* good = new CFrame(CRect(0, 0, 50, 50), parentHandle(), nullptr);
    EXPECT_TRUE(good->isValid()) << "a failed open leaves nothing behind";
    good->forget();
}
