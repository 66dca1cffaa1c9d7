#pragma once
// A user's pointer through XTest, for the tests on a real X display.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace x11_test {

// The pointer to (x, y) of window; the point may lie outside it.
inline void moveTo(Display* display, Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XSync(display, False);
}

// A click of button at (x, y) of window, released releaseDelay ms after the press.
inline void click(Display* display, Window window, int x, int y, unsigned int button = Button1,
                  unsigned long releaseDelay = 0) {
    moveTo(display, window, x, y);
    XTestFakeButtonEvent(display, button, True, 0);
    XTestFakeButtonEvent(display, button, False, releaseDelay);
    XSync(display, False);
}

}  // namespace x11_test
