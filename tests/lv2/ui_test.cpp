// The LV2 UI: port events move the controls, a click reaches the host's write
// function inside touch, and the editor opens and closes in a real X11 parent
// (on Xvfb) many times without leaking, surviving a parent destroyed first.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdlib>
#include <cstring>
#include <string>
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

#include "x11_windows.h"

namespace {

// What the UI told its host, in call order, with values in port units. The same object serves as
// the write function's controller and as the touch feature's handle, and both callbacks cast it
// back from a void pointer.
struct HostRecord {
    std::vector<std::pair<uint32_t, float>> writes;
    std::vector<std::pair<uint32_t, bool>> touches;
};

void recordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    // A failed ASSERT only leaves this callback, so a malformed write is reported and not
    // recorded. Format 0 is LV2's plain float protocol, which requires exactly one float.
    ASSERT_EQ(size, sizeof(float));
    ASSERT_EQ(format, 0u);
    float value;
    std::memcpy(&value, buffer, sizeof value);
    static_cast<HostRecord*>(controller)->writes.emplace_back(port, value);
}

void recordTouch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
    static_cast<HostRecord*>(handle)->touches.emplace_back(port, grabbed);
}

// Press and release fall on the same point, in the frame's own pixels. The release passes 0
// because no button is down any more.
void clickCentre(CFrame* frame, const layout::Rect& r) {
    const CPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    frame->onMouseDown(at, kLButton);
    frame->onMouseUp(at, 0);
}

TEST(Lv2Ui, PortEventsMoveControlsAndClicksWriteInsideTouch) {
    HostRecord host;
    const LV2UI_Touch touch{&host, recordTouch};
    PeltaLv2Ui ui(recordWrite, &host, &touch, nullptr);
    // Without a parent window the editor opens offscreen, so this test needs no X display.
    ASSERT_TRUE(ui.open(nullptr));
    // Attack mode is put at 1 first, so the click further down has to toggle it to 0.
    ui.portEvent(lv2port::parameterPort(kAttackMode), 1);
    ui.portEvent(lv2port::parameterPort(kStereoMode), 5);
    EXPECT_EQ(ui.editor().findControl(kAttackMode)->getValue(), 1.0f);
    // Controls hold a normalized value while ports hold the plain one: mode 5 on a range of 0 to 6
    // becomes 5/6, about 0.833.
    EXPECT_NEAR(ui.editor().findControl(kStereoMode)->getValue(), 5.0f / 6, 1e-6);
    char text[16];
    ui.parameterDisplay(kStereoMode, text);
    EXPECT_STREQ(text, "M/S");

    clickCentre(ui.editor().getFrame(), layout::kAttackModeSwitch.rect);
    const uint32_t port = lv2port::parameterPort(kAttackMode);
    // The list holds the click's write alone, so the two port events above were not echoed back to
    // the host, where they could start a feedback loop.
    EXPECT_EQ(host.writes, (std::vector<std::pair<uint32_t, float>>{{port, 0.0f}}));
    EXPECT_EQ(host.touches, (std::vector<std::pair<uint32_t, bool>>{{port, true}, {port, false}}));

    // The filter lever, off at first, switches Filter on at the knob's lowest
    // position: just above the range's bottom, which is "Off".
    host.writes.clear();
    clickCentre(ui.editor().getFrame(), layout::kFilterSwitch.rect);
    // ASSERT rather than EXPECT, because the next lines index the first element and an empty list
    // would be read out of bounds.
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
    HostRecord host;
    // The live counts cover the whole process, so they are compared with their values from before
    // the first cycle, not with zero.
    const int32_t viewsBefore = CView::getLiveCount();
    const int32_t bitmapsBefore = CBitmap::getLiveCount();
    for (int cycle = 0; cycle < 40; ++cycle) {
        const Window parent = x11_test::newParentWindow(display);
        {
            // The inner scope destroys the UI before the cycle ends, so on even cycles it closes
            // while its parent still exists.
            PeltaLv2Ui ui(recordWrite, &host, nullptr, nullptr);
            ASSERT_TRUE(ui.open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))));
            ASSERT_NE(ui.widget(), 0u);
            for (int i = 0; i < 3; ++i) ui.idle();
            // Every other time the host destroys its window before the UI.
            if (cycle % 2 == 1) {
                XDestroyWindow(display, parent);
                // XDestroyWindow may only sit in Xlib's output buffer. XSync waits until the
                // server has carried it out, so the UI really idles with its window gone.
                XSync(display, False);
                for (int i = 0; i < 3; ++i) ui.idle();
            }
        }
        // Odd cycles have destroyed the parent already; a second request would raise BadWindow,
        // and Xlib's default handler ends the process.
        if (cycle % 2 == 0) XDestroyWindow(display, parent);
    }
    EXPECT_EQ(CView::getLiveCount(), viewsBefore);
    EXPECT_EQ(CBitmap::getLiveCount(), bitmapsBefore);
    XCloseDisplay(display);
}

// The built UI module as a host loads it: the host's ui:scaleFactor at
// instantiate and through the options interface draws the window at that
// scale, and ui:resize hears each new size.
TEST(Lv2Ui, TheHostsScaleFactorSizesTheWindowAndIsAnnounced) {
    // No user zoom from this machine's settings, no GTK scale.
    ::setenv("XDG_CONFIG_HOME", "/nonexistent-pelta-test-folder", 1);
    ::unsetenv("GDK_SCALE");
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: this test runs on Xvfb (Debian package xvfb)";
    // Loaded after the environment is set, so that both the module's start-up code and instantiate
    // see the new values.
    void* module = dlopen(PELTA_LV2_UI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(module, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    const LV2UI_Descriptor* descriptor = entry(0);

    // The map callback must be a lambda without captures to convert to a C function pointer, so
    // its table is static. It outlives the test body, hence the clear.
    static std::vector<std::string> uris;
    uris.clear();
    // Numbers start at 1 because LV2 reserves 0 for "no URID". A known URI gets its earlier number
    // back, which lets the UI recognise the keys the test maps itself.
    LV2_URID_Map map{nullptr, [](LV2_URID_Map_Handle, const char* uri) -> LV2_URID {
                         for (size_t i = 0; i < uris.size(); ++i)
                             if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
                         uris.emplace_back(uri);
                         return static_cast<LV2_URID>(uris.size());
                     }};
    std::vector<std::pair<int, int>> sizes;
    // The handle carries the list of sizes, as this lambda cannot capture it either. Returning 0
    // reports success.
    LV2UI_Resize resize{&sizes, [](LV2UI_Feature_Handle handle, int width, int height) {
                            static_cast<std::vector<std::pair<int, int>>*>(handle)->emplace_back(width, height);
                            return 0;
                        }};
    // Larger than the biggest editor expected here, 1344 x 1008, so the parent has room for the
    // whole window.
    const Window parent = x11_test::newParentWindow(display, 1400, 1100);
    // The option stores the address of factor, not its value, so callers pass named floats that
    // outlive the vector. The entry with key 0 and a null value ends the array.
    const auto optionsOf = [&](const float& factor) {
        return std::vector<LV2_Options_Option>{
            {LV2_OPTIONS_INSTANCE, 0, map.map(nullptr, LV2_UI__scaleFactor), sizeof factor,
             map.map(nullptr, LV2_ATOM__Float), &factor},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    };
    const float two = 2;
    const auto options = optionsOf(two);
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))};
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options.data())};
    const LV2_Feature* features[] = {&parentFeature, &mapFeature, &resizeFeature, &optionsFeature, nullptr};
    HostRecord host;
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = descriptor->instantiate(descriptor, lv2port::kPluginUri, "", recordWrite, &host, &widget, features);
    ASSERT_NE(ui, nullptr);
    const auto childSize = [&] { return x11_test::onlyChildSize(display, parent); };
    ASSERT_FALSE(sizes.empty());
    // Twice the unscaled 672 x 504. At 1.5 the same base gives the 1008 x 756 expected further
    // down.
    EXPECT_EQ(sizes.back(), std::make_pair(1344, 1008));
    EXPECT_EQ(childSize(), std::make_pair(1344, 1008));

    const auto* interface = static_cast<const LV2_Options_Interface*>(descriptor->extension_data(LV2_OPTIONS__interface));
    ASSERT_NE(interface, nullptr);
    const float oneAndAHalf = 1.5f;
    // The temporary vector lives until the end of this full expression, which covers the whole
    // call to set.
    EXPECT_EQ(interface->set(ui, optionsOf(oneAndAHalf).data()), static_cast<uint32_t>(LV2_OPTIONS_SUCCESS));
    EXPECT_EQ(sizes.back(), std::make_pair(1008, 756));
    EXPECT_EQ(childSize(), std::make_pair(1008, 756));
    // The same window, which hosts hold as the UI's widget.
    XWindowAttributes same{};
    EXPECT_TRUE(XGetWindowAttributes(display, static_cast<Window>(reinterpret_cast<uintptr_t>(widget)), &same));
    EXPECT_EQ(same.width, 1008);
    const float nonsense = -3;
    // A negative factor must be refused with an error, and the window keeps the size from the last
    // good one.
    EXPECT_EQ(interface->set(ui, optionsOf(nonsense).data()), static_cast<uint32_t>(LV2_OPTIONS_ERR_BAD_VALUE));
    EXPECT_EQ(childSize(), std::make_pair(1008, 756));

    // The UI goes before its parent window, and the module is unloaded last, because the
    // descriptor and the cleanup code live in it.
    descriptor->cleanup(ui);
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
    dlclose(module);
}

}  // namespace
