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

#include "x11_input.h"

namespace {

using namespace std::chrono_literals;
using hosts::Child;
using hosts::waitFor;

std::string windowName(Display* display, Window window) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return "";
    std::string out = name;
    XFree(name);
    return out;
}

// The editor's window: 672 x 504, without children, inside jalv's top-level window
// titled "Pelta". Also gives that top-level window.
bool findEditor(Display* display, Window window, Window top, Window& editor, Window& topLevel) {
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
        if (nextTop != 0 && grandCount == 0 && XGetWindowAttributes(display, child, &a) && a.width == 672 &&
            a.height == 504 && a.map_state == IsViewable) {
            editor = child;
            topLevel = nextTop;
            found = true;
        } else {
            found = findEditor(display, child, nextTop, editor, topLevel);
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
    for (int y = 0; y < 504; ++y)
        for (int x = 0; x < 672; ++x) {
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

TEST(Jalv, ShowsTheEditorTakesAClickAndClosesCleanly) {
    ASSERT_HOST("jalv.gtk3", "jalv");
    ASSERT_HOST("jackd", "jackd2");
    ASSERT_HOST("jack_wait", "jackd2");
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: this test runs on Xvfb (Debian package xvfb)";

    const std::string server = "pelta-test-" + std::to_string(getpid());
    const std::string dir = ::testing::TempDir();
    const std::vector<std::string> environment = {
        "JACK_DEFAULT_SERVER=" + server, "JACK_NO_AUDIO_RESERVATION=1", "JACK_NO_START_SERVER=1",
        "LV2_PATH=" + std::string(PELTA_LV2_PATH), "LC_ALL=C"};
    Child jackd;
    jackd.start({"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "44100", "-p", "256"}, environment,
                dir + server + "-jackd.log");
    Child waiter;
    waiter.start({"jack_wait", "-w", "-t", "10"}, environment, dir + server + "-wait.log");
    ASSERT_EQ(waiter.wait(15000ms), 0) << "JACK's dummy server did not start:\n" << jackd.output();

    Child jalv;
    jalv.start({"jalv.gtk3", "--print-controls", lv2port::kPluginUri}, environment, dir + server + "-jalv.log");
    Window editor = 0, topLevel = 0;
    ASSERT_TRUE(waitFor([&] { return findEditor(display, DefaultRootWindow(display), 0, editor, topLevel); }, 15000ms))
        << "no 672 x 504 editor inside a window titled Pelta:\n" << jalv.output();

    // The same editor offscreen, with the ports at their defaults, English captions
    // (jalv runs in the C locale) and silent meters.
    PeltaGUI::setLanguageChoice(1.0f);
    PeltaLv2Ui reference(ignoreWrite, nullptr, nullptr, nullptr);
    ASSERT_TRUE(reference.open(nullptr));
    for (int32_t i = 0; i < lv2port::kParameterPorts; ++i)
        reference.portEvent(lv2port::parameterPort(i), static_cast<float>(ttl::portValue(i, kFactoryPrograms[0].values[i])));
    reference.idle();
    int differing = -1;
    waitFor([&] {
        XImage* image = XGetImage(display, editor, 0, 0, 672, 504, AllPlanes, ZPixmap);
        if (!image) return false;
        differing = differingPixels(image, reference.editor().getFrame());
        XDestroyImage(image);
        return differing == 0;
    }, 5000ms);
    EXPECT_EQ(differing, 0) << "pixels of jalv's window unlike the offscreen drawing";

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
    metro.start({"jack_metro", "-n", "metro", "-b", "240", "-A", "0.05", "-D", "50"}, environment, dir + server + "-metro.log");
    ASSERT_TRUE(waitFor([&] {
        return hosts::run({"env", environment[0], "jack_connect", "metro:240_bpm", "Pelta:in_l"}).status == 0;
    }, 5000ms)) << metro.output();
    ASSERT_TRUE(waitFor([&] { return lastMeter(jalv.output()) > 0.9; }, 5000ms)) << jalv.output();
    click(display, editor, layout::kMeterSourceSwitch.rect);
    EXPECT_TRUE(waitFor([&] { return lastMeter(jalv.output()) < 0.5; }, 5000ms))
        << "the meter did not turn to the input level:\n" << jalv.output();

    // Closing the window ends jalv, which cleans the UI up: no crash, status 0.
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = topLevel;
    close.xclient.message_type = protocols;
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(deleteWindow);
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, topLevel, False, NoEventMask, &close);
    XFlush(display);
    EXPECT_EQ(jalv.wait(10000ms), 0) << jalv.output();
    XCloseDisplay(display);
}

}  // namespace
