// The screen's scale where the host gives none: Xft.dpi from the X server's
// resources (as a desktop's settings daemon or xrdb puts it there) sizes the
// VST2 editor's rectangle before it opens and its window once open. A
// process of its own: the scale is read once per process.
#include <cstdlib>

#include <gtest/gtest.h>

#include "cframe.h"
#include "pelta_gui.h"
#include "plugin.h"
#include "test_host.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

TEST(ScreenScale, XftDpiOfTheXResourcesScalesTheEditor) {
    ::unsetenv("GDK_SCALE");
    ::setenv("XDG_CONFIG_HOME", "/nonexistent-pelta-test-folder", 1);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: this test runs on Xvfb (Debian package xvfb)";
    const char resources[] = "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), sizeof resources - 1);
    XSync(display, False);

    plugin effect(testHostCallback);
    PeltaGUI* gui = effect.editor();
    EXPECT_EQ(gui->getRect(), CRect(0, 0, 1008, 756)) << "144 dpi is 1.5 times 96";
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1008, 756, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    ASSERT_TRUE(gui->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))));
    EXPECT_EQ(gui->getFrame()->getScale(), 1.5);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, static_cast<Window>(gui->getFrame()->getNativeHandle()), &attributes));
    EXPECT_EQ(attributes.width, 1008);
    EXPECT_EQ(attributes.height, 756);
    // A host's own scale comes first.
    EXPECT_TRUE(gui->setHostScale(2));
    EXPECT_EQ(gui->getRect(), CRect(0, 0, 1344, 1008));
    gui->close();
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

}  // namespace
