// The CLAP editor under a real X server (Xvfb): embedded in an X window, its idle
// run from the host's timer and the X connection's descriptor, a click through
// XTest reaching the host as gesture and value events.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "clap_host.h"
#include "parameter_info.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "x11_input.h"
#include "x11_windows.h"

namespace {

using clap_test::Host;
using clap_test::Output;

class ClapEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // LeakSanitizer names the module's frames only while it is loaded, and the
        // suppression of what cairo keeps per X connection goes by one of them.
        host.unload = false;
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display: run on Xvfb (scripts/setup.sh installs xvfb)";
        parent = newParent();
        ASSERT_TRUE(host.create());
        gui = host.extension<clap::plugin_gui>(clap::EXT_GUI);
        timers = host.extension<clap::plugin_timer_support>(clap::EXT_TIMER_SUPPORT);
        fds = host.extension<clap::plugin_posix_fd_support>(clap::EXT_POSIX_FD_SUPPORT);
        ASSERT_TRUE(gui && timers && fds);
        ASSERT_TRUE(host.plugin->activate(host.plugin, 44100, 1, 512));
    }
    void TearDown() override {
        host.destroy();
        if (!display) return;
        if (parent) XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }

    Window newParent() { return x11_test::newParentWindow(display); }
    bool open() {
        clap::window window{};
        window.api = clap::WINDOW_API_X11;
        window.x11 = parent;
        return gui->create(host.plugin, "x11", false) && gui->set_parent(host.plugin, &window) &&
               gui->show(host.plugin);
    }
    unsigned childrenOf(Window window) { return x11_test::childCount(display, window); }
    // The host's timer and descriptor, as Qtractor runs them, until done() or two seconds.
    template <typename Done>
    bool tickUntil(Done done) {
        for (int i = 0; i < 120; ++i) {
            fds->on_fd(host.plugin, host.record.fd, clap::POSIX_FD_READ);
            timers->on_timer(host.plugin, 0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return false;
    }

    Host host{PELTA_CLAP_PLUGIN};
    const clap::plugin_gui* gui = nullptr;
    const clap::plugin_timer_support* timers = nullptr;
    const clap::plugin_posix_fd_support* fds = nullptr;
    Display* display = nullptr;
    Window parent = 0;
};

TEST_F(ClapEditor, AClickReachesTheHostAsGestureAndValue) {
    ASSERT_TRUE(open());
    EXPECT_EQ(host.record.timersRegistered, 1);
    EXPECT_EQ(host.record.fdsRegistered, 1);
    EXPECT_GE(host.record.fd, 0);
    EXPECT_EQ(childrenOf(parent), 1u);

    // The options arrow, then the Dither line it unfolds: "High" steps to "Low".
    Output out;
    const auto params = host.extension<clap::plugin_params>(clap::EXT_PARAMS);
    const auto dither = [&] {
        double value = 0;
        params->get_value(host.plugin, kDither, &value);
        return value;
    };
    tickUntil([] { return false; });
    x11_test::click(display, parent, 8, 495);
    tickUntil([] { return false; });
    x11_test::click(display, parent, 80, 495);
    ASSERT_TRUE(tickUntil([&] { return dither() == 1; })) << "the clicks did not reach the editor";
    EXPECT_GT(host.record.flushRequests, 0);

    // The next block carries the news: begin, the value, end.
    float left[16] = {}, right[16] = {};
    host.process(left, right, 16, nullptr, &out);
    ASSERT_GE(out.events.size(), 3u);
    EXPECT_EQ(out.header(0).type, clap::EVENT_PARAM_GESTURE_BEGIN);
    size_t value = 1;
    while (value < out.events.size() && out.header(value).type != clap::EVENT_PARAM_VALUE) ++value;
    ASSERT_LT(value, out.events.size());
    EXPECT_EQ(out.value(value).param_id, static_cast<clap::id>(kDither));
    EXPECT_EQ(out.value(value).value, 1);
    EXPECT_EQ(out.header(out.events.size() - 1).type, clap::EVENT_PARAM_GESTURE_END);
    Output again;
    host.process(left, right, 16, nullptr, &again);
    EXPECT_TRUE(again.events.empty());

    EXPECT_TRUE(gui->hide(host.plugin));
    gui->destroy(host.plugin);
    EXPECT_EQ(host.record.timersUnregistered, 1);
    EXPECT_EQ(host.record.fdsUnregistered, 1);
    XSync(display, False);
    EXPECT_EQ(childrenOf(parent), 0u);
}

// The host's scale: the window drawn at it, its new size asked of the host, and
// a refused size leaving the window as it was.
TEST_F(ClapEditor, TheScaleDrawsTheWindowAtItUnlessTheHostKeepsItsSize) {
    const auto childSize = [&] { return x11_test::onlyChildSize<uint32_t>(display, parent); };
    const auto size = [&] {
        uint32_t width = 0, height = 0;
        gui->get_size(host.plugin, &width, &height);
        return std::make_pair(width, height);
    };
    ASSERT_TRUE(gui->set_scale(host.plugin, 2));
    EXPECT_TRUE(host.record.resizesAsked.empty()) << "before the window opens the size is only answered";
    ASSERT_TRUE(open());
    EXPECT_EQ(size(), std::make_pair(1344u, 1008u));
    EXPECT_EQ(childSize(), std::make_pair(1344u, 1008u));

    EXPECT_TRUE(gui->set_scale(host.plugin, 1.5));
    ASSERT_EQ(host.record.resizesAsked.size(), 1u);
    EXPECT_EQ(host.record.resizesAsked[0], std::make_pair(1008u, 756u));
    EXPECT_EQ(size(), std::make_pair(1008u, 756u));
    EXPECT_EQ(childSize(), std::make_pair(1008u, 756u));

    host.record.acceptResize = false;
    EXPECT_FALSE(gui->set_scale(host.plugin, 2));
    EXPECT_EQ(size(), std::make_pair(1008u, 756u));
    EXPECT_EQ(childSize(), std::make_pair(1008u, 756u));
    gui->destroy(host.plugin);
}

TEST_F(ClapEditor, OpenAndCloseAHundredTimesLeavesNothingBehind) {
    const auto cycle = [&] {
        ASSERT_TRUE(open());
        timers->on_timer(host.plugin, 0);
        gui->destroy(host.plugin);
        XSync(display, False);
        EXPECT_EQ(childrenOf(parent), 0u);
    };
    const auto [before, after] = x11_test::heapAroundCycles(cycle);
    EXPECT_LT(after, before + 256 * 1024) << "heap grew from " << before << " to " << after << " bytes";
    EXPECT_EQ(host.record.timersRegistered, host.record.timersUnregistered);
    EXPECT_EQ(host.record.fdsRegistered, host.record.fdsUnregistered);
}

TEST_F(ClapEditor, AParentDestroyedFirstDoesNoHarm) {
    ASSERT_TRUE(open());
    timers->on_timer(host.plugin, 0);
    XDestroyWindow(display, parent);
    XSync(display, False);
    parent = 0;
    for (int i = 0; i < 5; ++i) timers->on_timer(host.plugin, 0);
    gui->destroy(host.plugin);

    // And the editor opens again in a new window; the instance goes with it open.
    parent = newParent();
    ASSERT_TRUE(open());
    timers->on_timer(host.plugin, 0);
    host.destroy();
    EXPECT_EQ(host.record.timersRegistered, host.record.timersUnregistered);
}

}  // namespace
