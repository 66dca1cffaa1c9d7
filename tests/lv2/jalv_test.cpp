// Pelta's UI in jalv.gtk3 (Debian package jalv) on JACK's dummy driver, under
// Xvfb: the editor shows inside jalv's window as it draws offscreen, a click
// on a lever changes the plug-in's port, and closing the window ends jalv
// cleanly with the UI cleaned up.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cframe.h"
#include "host_programs.h"
#include "layout.h"
#include "lv2_ui.h"
#include "pelta_gui.h"
#include "ports.h"
#include "program_bank.h"
#include "ttl_text.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "jack_server.h"
#include "x11_input.h"
#include "x11_windows.h"

namespace {

using namespace std::chrono_literals;
using hosts::Child;
using hosts::waitFor;
using x11_test::windowName;

// The editor's window: 672 x 504 (or the size given), without children, inside
// jalv's top-level window titled "Pelta". Also gives that top-level window.
bool findEditor(Display* display, Window window, Window top, Window& editor, Window& topLevel, int width = 672,
                int height = 504) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        const Window child = children[i];
        const Window nextTop = top == 0 && windowName(display, child) == "Pelta" ? child : top;
        XWindowAttributes a;
        Window* grandChildren = nullptr;
        unsigned int grandCount = 0;
        Window r, p;
        XQueryTree(display, child, &r, &p, &grandChildren, &grandCount);
        if (grandChildren) XFree(grandChildren);
        if (nextTop != 0 && grandCount == 0 && XGetWindowAttributes(display, child, &a) && a.width == width &&
            a.height == height && a.map_state == IsViewable) {
            editor = child;
            topLevel = nextTop;
            found = true;
        } else {
            found = findEditor(display, child, nextTop, editor, topLevel, width, height);
        }
    }
    if (children) XFree(children);
    return found;
}

uint32_t screenPixel(XImage* image, int x, int y) { return static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF; }

// How many pixels of the window differ from the offscreen drawing by more than a
// rounding step in some channel.
int differingPixels(XImage* image, CFrame* offscreen) {
    int differing = 0;
    const CRect size = offscreen->getImageSize();
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const uint32_t a = screenPixel(image, x, y);
            const uint32_t b = offscreen->pixelAt(x, y) & 0xFFFFFF;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
                if (d > 2 || d < -2) {
                    ++differing;
                    break;
                }
            }
        }
    return differing;
}

// The last "meter_level = X" that jalv printed, or -1.
double lastMeter(const std::string& output) {
    const size_t at = output.rfind("meter_level = ");
    return at == std::string::npos ? -1 : std::atof(output.c_str() + at + 14);
}

// A left click through XTest in the middle of r, in the editor's pixels.
void click(Display* display, Window editor, const layout::Rect& r) {
    x11_test::click(display, editor, (r.left + r.right) / 2, (r.top + r.bottom) / 2, Button1, 30);
}

void ignoreWrite(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

// The same editor offscreen, with the ports at their defaults, English
// captions (jalv runs in the C locale) and silent meters, at a scale.
void drawReference(PeltaLv2Ui& reference, double scale) {
    PeltaGUI::setLanguageChoice(1.0f);
    PeltaGUI::setUserZoom(0);
    reference.setScaleFactor(scale);
    ASSERT_TRUE(reference.open(nullptr));
    for (int32_t i = 0; i < lv2port::kParameterPorts; ++i)
        reference.portEvent(lv2port::parameterPort(i), static_cast<float>(ttl::portValue(i, kFactoryPrograms[0].values[i])));
    reference.idle();
}

// The window's pixels against the offscreen drawing, until they agree or five
// seconds pass; the pixels that still differ.
int differenceFromReference(Display* display, Window editor, PeltaLv2Ui& reference) {
    const CRect size = reference.editor().getFrame()->getImageSize();
    int differing = -1;
    waitFor([&] {
        XImage* image = XGetImage(display, editor, 0, 0, static_cast<unsigned>(size.width()),
                                  static_cast<unsigned>(size.height()), AllPlanes, ZPixmap);
        if (!image) return false;
        differing = differingPixels(image, reference.editor().getFrame());
        XDestroyImage(image);
        return differing == 0;
    }, 5000ms);
    return differing;
}

// jalv's programs, an X display and JACK's dummy server under a name of its
// own, one per server of the process so that one still going down is never met.
class Jalv : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HOST("jalv.gtk3", "jalv");
        ASSERT_HOST("jackd", "jackd2");
        ASSERT_HOST("jack_wait", "jackd2");
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display: this test runs on Xvfb (Debian package xvfb)";
        std::string why;
        ASSERT_TRUE(jack.start("44100", "256", why)) << why;
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    static std::string uniqueName() {
        static int count = 0;
        return "pelta-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    }
    const std::string server = uniqueName();
    const std::string dir = ::testing::TempDir();
    // No user zoom from this machine's settings.
    jack_test::JackServer jack{server,
                               {"LV2_PATH=" + std::string(PELTA_LV2_PATH), "LC_ALL=C",
                                "XDG_CONFIG_HOME=" + dir + server + "-config"},
                               dir + server + "-"};
    Display* display = nullptr;
};

TEST_F(Jalv, ShowsTheEditorTakesAClickAndClosesCleanly) {
    const std::vector<std::string>& environment = jack.environment;

    Child jalv;
    jalv.start({"jalv.gtk3", "--print-controls", lv2port::kPluginUri}, environment, jack.log("jalv"));
    Window editor = 0, topLevel = 0;
    ASSERT_TRUE(waitFor([&] { return findEditor(display, DefaultRootWindow(display), 0, editor, topLevel); }, 15000ms))
        << "no 672 x 504 editor inside a window titled Pelta:\n" << jalv.output();

    PeltaLv2Ui reference(ignoreWrite, nullptr, nullptr, nullptr);
    drawReference(reference, 1);
    EXPECT_EQ(differenceFromReference(display, editor, reference), 0) << "pixels of jalv's window unlike the offscreen drawing";

    // A click on the attack-mode lever puts it up (alpha) on screen.
    click(display, editor, layout::kAttackModeSwitch.rect);
    const layout::Rect& lever = layout::kAttackModeSwitch.rect;
    EXPECT_TRUE(waitFor([&] {
        XImage* image = XGetImage(display, editor, lever.left, lever.top, lever.right - lever.left,
                                  lever.bottom - lever.top, AllPlanes, ZPixmap);
        const uint32_t before = reference.editor().getFrame()->pixelAt(lever.left + 15, lever.top + 8) & 0xFFFFFF;
        const bool moved = image && screenPixel(image, 15, 8) != before;
        if (image) XDestroyImage(image);
        return moved;
    }, 3000ms)) << "the lever did not move";

    // A quiet metronome into the plug-in. The meter output shows the gain, 1 below
    // the threshold; a click on the meter-source lever sets the plug-in's meter_gr
    // port, and the meter output falls to the input level. jalv prints the output
    // ports as they change.
    Child metro;
    metro.start({"jack_metro", "-n", "metro", "-b", "240", "-A", "0.05", "-D", "50"}, environment, jack.log("metro"));
    ASSERT_TRUE(waitFor([&] {
        return hosts::run({"env", environment[0], "jack_connect", "metro:240_bpm", "Pelta:in_l"}).status == 0;
    }, 5000ms)) << metro.output();
    ASSERT_TRUE(waitFor([&] { return lastMeter(jalv.output()) > 0.9; }, 5000ms)) << jalv.output();
    click(display, editor, layout::kMeterSourceSwitch.rect);
    EXPECT_TRUE(waitFor([&] { return lastMeter(jalv.output()) < 0.5; }, 5000ms))
        << "the meter did not turn to the input level:\n" << jalv.output();

    // Closing the window ends jalv, which cleans the UI up: no crash, status 0.
    x11_test::closeWindow(display, topLevel);
    EXPECT_EQ(jalv.wait(10000ms), 0) << jalv.output();
}

// jalv 1.6 passes no ui:scaleFactor; with GDK_SCALE=2 the editor takes the
// screen's scale, tells jalv its size in GTK's units, and fills jalv's window
// with the drawing at 2x.
TEST_F(Jalv, AtGdkScaleTwoTheEditorFillsItsWindowDrawnAtTwice) {
    std::vector<std::string> environment = jack.environment;
    environment.push_back("GDK_SCALE=2");
    Child jalv;
    jalv.start({"jalv.gtk3", lv2port::kPluginUri}, environment, jack.log("jalv-scaled"));
    Window editor = 0, topLevel = 0;
    ASSERT_TRUE(waitFor([&] {
        return findEditor(display, DefaultRootWindow(display), 0, editor, topLevel, 1344, 1008);
    }, 15000ms)) << "no 1344 x 1008 editor inside a window titled Pelta:\n" << jalv.output();

    // The window that holds the editor is no larger than it: nothing is left blank.
    Window root = 0, holder = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display, editor, &root, &holder, &children, &count));
    if (children) XFree(children);
    XWindowAttributes around{};
    ASSERT_TRUE(XGetWindowAttributes(display, holder, &around));
    EXPECT_EQ(around.width, 1344);
    EXPECT_EQ(around.height, 1008);

    PeltaLv2Ui reference(ignoreWrite, nullptr, nullptr, nullptr);
    drawReference(reference, 2);
    EXPECT_EQ(differenceFromReference(display, editor, reference), 0)
        << "pixels of jalv's window unlike the offscreen drawing at 2x";
}

}  // namespace
