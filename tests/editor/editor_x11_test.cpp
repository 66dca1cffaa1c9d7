// The editor in a real X11 window: a test host makes the parent window, opens the
// editor in it, clicks the options arrow through XTest and reads the screen back.
// Runs on a virtual X display (Xvfb); skipped where no display can be had.
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "cframe.h"
#include "conoffbutton.h"
#include "pelta_gui.h"
#include "plugin.h"
#include "test_host.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "x11_input.h"

namespace {

constexpr int32_t kWidth = 672;
constexpr int32_t kHeight = 504;
// The options arrow's centre, in window pixels.
constexpr int kArrowX = 8;
constexpr int kArrowY = 495;

class EditorInX11 : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) GTEST_SKIP() << "no X display (run on Xvfb)";
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest extension";
        const int screen = DefaultScreen(display);
        if (DefaultDepth(display, screen) != 24 && DefaultDepth(display, screen) != 32)
            GTEST_SKIP() << "the display is not a true-colour one";
        parent = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
        XMapRaised(display, parent);
        XSync(display, False);

        testHost() = TestHost{};
        PeltaGUI::setLanguageChoice(1.0f);
        effect = std::make_unique<plugin>(testHostCallback);
        ASSERT_TRUE(effect->editor()->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))));
    }
    void TearDown() override {
        effect.reset();
        if (display == nullptr) return;
        if (parent != 0) XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }

    // The host's idle calls, about 50 per second, until done() or two seconds.
    template <typename Done>
    bool idleUntil(Done done) {
        for (int i = 0; i < 100; ++i) {
            effect->editor()->idle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void idleFor(int calls) {
        for (int i = 0; i < calls; ++i) {
            effect->editor()->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void clickInWindow(int x, int y) { x11_test::click(display, parent, x, y); }

    COnOffButton* arrow() const {
        CFrame* frame = effect->editor()->getFrame();
        for (int32_t i = 0; i < frame->getNbViews(); ++i) {
            auto* view = frame->getView(i);
            if (view->isTypeOf("COnOffButton") && static_cast<CControl*>(view)->getTag() == 105)
                return static_cast<COnOffButton*>(view);
        }
        return nullptr;
    }

    Display* display = nullptr;
    Window parent = 0;
    std::unique_ptr<plugin> effect;
};

// Pixels of the window on screen that differ from the offscreen frame's.
int32_t differences(XImage* screen, CFrame& offscreen) {
    int32_t count = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if ((XGetPixel(screen, x, y) & 0xffffff) != (offscreen.pixelAt(x, y) & 0xffffff)) ++count;
    return count;
}

TEST_F(EditorInX11, ArrowClickShowsTheOptionButtonsOnScreenAsOffscreen) {
    idleFor(10);
    clickInWindow(kArrowX, kArrowY);
    ASSERT_TRUE(idleUntil([&] { return arrow()->getValue() == 1.0f; })) << "the click did not reach the editor";
    idleFor(10);

    XImage* screen = XGetImage(display, parent, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(screen, nullptr);

    // The same editor state drawn offscreen by a second instance.
    plugin reference(testHostCallback);
    ASSERT_TRUE(reference.editor()->open(nullptr));
    CFrame* offscreen = reference.editor()->getFrame();
    offscreen->onMouseDown(CPoint(kArrowX, kArrowY), kLButton);
    offscreen->onMouseUp(CPoint(kArrowX, kArrowY), 0);
    reference.editor()->idle();
    EXPECT_EQ(offscreen->getNbViews(), 28);
    EXPECT_EQ(differences(screen, *offscreen), 0);

    // And the buttons are what changed: with them hidden the column differs.
    offscreen->onMouseDown(CPoint(kArrowX, kArrowY), kLButton);
    offscreen->onMouseUp(CPoint(kArrowX, kArrowY), 0);
    reference.editor()->idle();
    EXPECT_GT(differences(screen, *offscreen), 1000);
    XDestroyImage(screen);
}

TEST_F(EditorInX11, SurvivesTheHostDestroyingItsWindowFirst) {
    idleFor(3);
    XDestroyWindow(display, parent);
    XSync(display, False);
    parent = 0;
    idleFor(3);
    effect->setParameter(5, 0.5f);
    idleFor(2);
    effect->editor()->close();
    EXPECT_EQ(effect->editor()->getFrame(), nullptr);
}

}  // namespace
