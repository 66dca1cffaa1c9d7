#pragma once
// The host's windows for the editor tests on a real X display, and the heap
// they watch for leaks.
#include <malloc.h>

#include <X11/Xlib.h>

#include <cstddef>
#include <string>
#include <utility>

namespace x11_test {

// A mapped top-level window, of the editor's size unless told, as a host's parent window.
inline Window newParentWindow(Display* display, unsigned width = 672, unsigned height = 504) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

// How many child windows `window` has now.
inline unsigned childCount(Display* display, Window window) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &up, &children, &count)) return 0;
    if (children) XFree(children);
    return count;
}

// The size of parent's only child window; 0 x 0 unless it has exactly one.
template <typename Size = int>
std::pair<Size, Size> onlyChildSize(Display* display, Window parent) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    XWindowAttributes attributes{};
    if (XQueryTree(display, parent, &root, &up, &children, &count) && count == 1)
        XGetWindowAttributes(display, children[0], &attributes);
    if (children) XFree(children);
    return {static_cast<Size>(attributes.width), static_cast<Size>(attributes.height)};
}

// The heap in use before and after a hundred cycles, once ten have warmed up
// what is kept for good (caches, the X connection's buffers).
template <typename Cycle>
std::pair<size_t, size_t> heapAroundCycles(Cycle cycle) {
    for (int i = 0; i < 10; ++i) cycle();
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 100; ++i) cycle();
    return {before, mallinfo2().uordblks};
}

// A window's title, or "" for none.
inline std::string windowName(Display* display, Window window) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return "";
    std::string out = name;
    XFree(name);
    return out;
}

// What a window manager sends when the user closes a window.
inline void closeWindow(Display* display, Window window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
}

}  // namespace x11_test
