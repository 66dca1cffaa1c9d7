// The LV2 UI: port events move the controls, a click reaches the host's write
// function inside touch, and the editor opens and closes in a real X11 parent
// (on Xvfb) many times without leaking, surviving a parent destroyed first.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "cbitmap.h"
#include "ccontrol.h"
#include "cframe.h"
#include "cview.h"
#include "layout.h"
#include "lv2_ui.h"
#include "ports.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>

namespace {

struct HostRecord {
    std::vector<std::pair<uint32_t, float>> writes;
    std::vector<std::pair<uint32_t, bool>> touches;
};

void recordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    ASSERT_EQ(size, sizeof(float));
    ASSERT_EQ(format, 0u);
    float value;
    std::memcpy(&value, buffer, sizeof value);
    static_cast<HostRecord*>(controller)->writes.emplace_back(port, value);
}

void recordTouch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
    static_cast<HostRecord*>(handle)->touches.emplace_back(port, grabbed);
}

void clickCentre(CFrame* frame, const layout::Rect& r) {
    const CPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    frame->onMouseDown(at, kLButton);
    frame->onMouseUp(at, 0);
}

TEST(Lv2Ui, PortEventsMoveControlsAndClicksWriteInsideTouch) {
    HostRecord host;
    const LV2UI_Touch touch{&host, recordTouch};
    PeltaLv2Ui ui(recordWrite, &host, &touch);
    ASSERT_TRUE(ui.open(nullptr));
    ui.portEvent(lv2port::parameterPort(kAttackMode), 1);
    ui.portEvent(lv2port::parameterPort(kStereoMode), 5);
    EXPECT_EQ(ui.editor().findControl(kAttackMode)->getValue(), 1.0f);
    EXPECT_NEAR(ui.editor().findControl(kStereoMode)->getValue(), 5.0f / 6, 1e-6);
    char text[16];
    ui.parameterDisplay(kStereoMode, text);
    EXPECT_STREQ(text, "M/S");

    clickCentre(ui.editor().getFrame(), layout::kAttackModeSwitch.rect);
    const uint32_t port = lv2port::parameterPort(kAttackMode);
    EXPECT_EQ(host.writes, (std::vector<std::pair<uint32_t, float>>{{port, 0.0f}}));
    EXPECT_EQ(host.touches, (std::vector<std::pair<uint32_t, bool>>{{port, true}, {port, false}}));

    // The filter lever, off at first, switches Filter on at the knob's lowest
    // position: just above the range's bottom, which is "Off".
    host.writes.clear();
    clickCentre(ui.editor().getFrame(), layout::kFilterSwitch.rect);
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0].first, lv2port::parameterPort(kFilter));
    EXPECT_GT(host.writes[0].second, 40.0f);
    EXPECT_LT(host.writes[0].second, 40.001f);
    // The meter-source lever has its own port.
    host.writes.clear();
    clickCentre(ui.editor().getFrame(), layout::kMeterSourceSwitch.rect);
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0].first, static_cast<uint32_t>(lv2port::kMeterShowsGain));
}

TEST(Lv2Ui, OpensAndClosesInARealParentWithoutLeaking) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: this test runs on Xvfb (Debian package xvfb)";
    const Window root = DefaultRootWindow(display);
    HostRecord host;
    const int32_t viewsBefore = CView::getLiveCount();
    const int32_t bitmapsBefore = CBitmap::getLiveCount();
    for (int cycle = 0; cycle < 40; ++cycle) {
        const Window parent = XCreateSimpleWindow(display, root, 0, 0, 672, 504, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        {
            PeltaLv2Ui ui(recordWrite, &host, nullptr);
            ASSERT_TRUE(ui.open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))));
            ASSERT_NE(ui.widget(), 0u);
            for (int i = 0; i < 3; ++i) ui.idle();
            // Every other time the host destroys its window before the UI.
            if (cycle % 2 == 1) {
                XDestroyWindow(display, parent);
                XSync(display, False);
                for (int i = 0; i < 3; ++i) ui.idle();
            }
        }
        if (cycle % 2 == 0) XDestroyWindow(display, parent);
    }
    EXPECT_EQ(CView::getLiveCount(), viewsBefore);
    EXPECT_EQ(CBitmap::getLiveCount(), bitmapsBefore);
    XCloseDisplay(display);
}

}  // namespace
