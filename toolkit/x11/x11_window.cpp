// The Linux window backend: a child window of the host's window on an X11
// connection of its own, showing the frame's offscreen image through cairo-xlib
// and handing button, motion, wheel and expose events to the frame.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cframe.h"
#include "offscreen/offscreen_image.h"
#include "platform/platform_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

namespace toolkit {

namespace {

// Xlib's default error handler ends the process. Errors on our own connections
// are expected (the host may destroy its window, and ours with it, before it
// closes the editor), so they are counted and dropped; errors on any other
// connection go on to the handler that was installed before ours.
class ErrorTrap {
public:
    static void add(Display* display) {
        std::lock_guard<std::mutex> guard(mutex);
        // Installed with the first entry only. A second call would store our own handler as
        // previous, and an error on a foreign connection would then call itself without end.
        if (entries.empty()) previous = XSetErrorHandler(handle);
        entries.push_back({display, 0});
    }

    static void remove(Display* display) {
        std::lock_guard<std::mutex> guard(mutex);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [display](const Entry& e) { return e.display == display; }),
                      entries.end());
        if (!entries.empty()) return;
        // Someone may have installed a handler after ours; leave theirs in place.
        const XErrorHandler current = XSetErrorHandler(previous);
        if (current != handle) XSetErrorHandler(current);
        previous = nullptr;
    }

    static int errors(Display* display) {
        std::lock_guard<std::mutex> guard(mutex);
        for (const Entry& e : entries)
            if (e.display == display) return e.errors;
        return 0;
    }

private:
    struct Entry {
        Display* display;
        int errors;
    };

    static int handle(Display* display, XErrorEvent* event) {
        // The lock covers only the lookup, so that the next handler runs without it and may itself
        // lead back into this class.
        XErrorHandler next;
        {
            std::lock_guard<std::mutex> guard(mutex);
            for (Entry& e : entries)
                if (e.display == display) {
                    ++e.errors;
                    return 0;
                }
            next = previous;
        }
        return next ? next(display, event) : 0;
    }

    // Shared by all windows, because Xlib has a single error handler for the whole process.
    static std::mutex mutex;
    static std::vector<Entry> entries;
    static XErrorHandler previous;
};

std::mutex ErrorTrap::mutex;
std::vector<ErrorTrap::Entry> ErrorTrap::entries;
XErrorHandler ErrorTrap::previous = nullptr;

// Buttons without a bit give 0, which the callers take as nothing to report; this is how the
// release of a wheel button is dropped.
int32_t buttonBit(unsigned int button) {
    switch (button) {
    case Button1:
        return kLButton;
    case Button2:
        return kMButton;
    case Button3:
        return kRButton;
    default:
        return 0;
    }
}

// Serves event states and XQueryPointer masks alike, as both use the same layout. Mod1 and Mod4
// are taken as Alt and Super, their usual mapping.
int32_t stateBits(unsigned int state) {
    int32_t bits = 0;
    if (state & Button1Mask) bits |= kLButton;
    if (state & Button2Mask) bits |= kMButton;
    if (state & Button3Mask) bits |= kRButton;
    if (state & ShiftMask) bits |= kShift;
    if (state & ControlMask) bits |= kControl;
    if (state & Mod1Mask) bits |= kAlt;
    if (state & Mod4Mask) bits |= kApple;
    return bits;
}

// Owns the display connection from construction on, even when the constructor stops early. The
// constructor sets alive as its last step, once window and surface both exist; the methods that
// draw, resize or query the pointer do nothing without it.
class X11Window final : public PlatformWindow {
public:
    X11Window(Display* display, Window parent, int32_t width, int32_t height)
        : display(display), width(width), height(height) {
        ErrorTrap::add(display);
        XWindowAttributes parentAttributes;
        if (!XGetWindowAttributes(display, parent, &parentAttributes)) return;
        XSetWindowAttributes attributes{};
        // Without a background the server does not clear exposed areas, so they do not flash
        // before the image is drawn.
        attributes.background_pixmap = None;
        attributes.border_pixel = 0;
        attributes.colormap = parentAttributes.colormap;
        // StructureNotifyMask is what brings the ConfigureNotify and DestroyNotify events that
        // handle() depends on.
        attributes.event_mask =
            ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
        window = XCreateWindow(display, parent, 0, 0, static_cast<unsigned int>(width),
                               static_cast<unsigned int>(height), 0, parentAttributes.depth,
                               InputOutput, parentAttributes.visual,
                               CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
        setSizeHints();
        XMapWindow(display, window);
        // Xlib buffers requests and their errors come back later; the round trip makes sure that a
        // failed creation has been counted before the check.
        XSync(display, False);
        if (ErrorTrap::errors(display) != 0) return;
        surface = cairo_xlib_surface_create(display, window, parentAttributes.visual, width, height);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
        alive = true;
    }

    ~X11Window() override {
        // The surface goes before the window it draws on. The trap's entry goes last, because both
        // XSync and XCloseDisplay can still deliver errors for this connection.
        if (surface) cairo_surface_destroy(surface);
        if (window && !destroyed) XDestroyWindow(display, window);
        XSync(display, False);
        XCloseDisplay(display);
        ErrorTrap::remove(display);
    }

    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    bool ok() const { return alive; }

    void present(const OffscreenImage& image, const CRect& area) override {
        if (!alive || area.isEmpty()) return;
        // Cairo asks for writable memory, but the image is only read here, as the source of the
        // paint.
        auto* bytes = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels()));
        cairo_surface_t* source = cairo_image_surface_create_for_data(
            bytes, CAIRO_FORMAT_ARGB32, image.width(), image.height(), image.width() * 4);
        cairo_t* cr = cairo_create(surface);
        cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
        cairo_clip(cr);
        // Replaces the window's pixels instead of blending with what was shown before, so
        // presenting an area twice gives the same result.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(source);
        // The flush passes cairo's pending drawing to Xlib, and XFlush sends it to the server;
        // otherwise it could wait in the buffer until a later request.
        cairo_surface_flush(surface);
        XFlush(display);
    }

    void resize(int32_t newWidth, int32_t newHeight) override {
        if (!alive) return;
        // Stored first, because setSizeHints reads them and the ConfigureNotify case compares
        // against them.
        width = newWidth;
        height = newHeight;
        setSizeHints();
        XResizeWindow(display, window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
        // Cairo does not notice that a window changes its size and would go on drawing within the
        // old one.
        cairo_xlib_surface_set_size(surface, width, height);
        XSync(display, False);
    }

    void pumpEvents(CFrame& frame) override {
        // XNextEvent blocks on an empty queue, so it is called only when XPending has found an
        // event.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.xany.window != window) continue;
            handle(frame, event);
        }
    }

    int32_t currentButtons() const override {
        int32_t buttons = 0;
        queryPointer(nullptr, &buttons);
        return buttons;
    }

    CPoint currentPointer() const override {
        CPoint where;
        queryPointer(&where, nullptr);
        return where;
    }

    uintptr_t nativeHandle() const override { return static_cast<uintptr_t>(window); }
    // Events that Xlib has already read into its own queue, as XSync can do, no longer make the
    // descriptor readable; XPending in pumpEvents still finds them.
    int eventDescriptor() const override { return ConnectionNumber(display); }

private:
    // The window's size is fixed, and said so (base, minimum and maximum), in
    // the units of a host that scales every size itself (GDK_SCALE): that is
    // how such hosts read the hints.
    void setSizeHints() {
        XSizeHints* hints = XAllocSizeHints();
        if (!hints) return;
        const double applied = screenScale().toolkitApplied;
        hints->flags = PMinSize | PMaxSize | PBaseSize;
        // With GDK_SCALE 2 a window 600 pixels wide is announced as 300, which the host doubles
        // again.
        hints->min_width = hints->max_width = hints->base_width = static_cast<int>(std::lround(width / applied));
        hints->min_height = hints->max_height = hints->base_height = static_cast<int>(std::lround(height / applied));
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }

    void handle(CFrame& frame, XEvent& event) {
        switch (event.type) {
        case ConfigureNotify: {
            // A host that scales sizes itself (GDK_SCALE) sizes and centres the
            // window in its own units; the window keeps its place and size.
            const XConfigureEvent& e = event.xconfigure;
            // A request goes out only when place or size differ, so the event that answers it
            // matches and ends the exchange.
            if (screenScale().toolkitApplied > 1 && (e.x != 0 || e.y != 0 || e.width != width || e.height != height))
                XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned int>(width),
                                  static_cast<unsigned int>(height));
            break;
        }
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            // X gives a corner and a size, CRect takes edges. Each exposed rectangle is presented
            // on its own, without waiting for the rest of a series.
            frame.presentArea(CRect(e.x, e.y, e.x + e.width, e.y + e.height));
            break;
        }
        case ButtonPress: {
            // The state is that from just before the event: a left press arrives without
            // Button1Mask, so its bit is added, and a left release arrives with it, so there it is
            // cleared. The wheel comes as presses of button 4 (up) and 5 (down), one step each.
            const XButtonEvent& e = event.xbutton;
            const CPoint where(e.x, e.y);
            if (e.button == Button4 || e.button == Button5)
                frame.onWheel(where, e.button == Button4 ? 1.0f : -1.0f, stateBits(e.state));
            else if (const int32_t bit = buttonBit(e.button))
                frame.onMouseDown(where, stateBits(e.state) | bit);
            break;
        }
        case ButtonRelease: {
            const XButtonEvent& e = event.xbutton;
            if (const int32_t bit = buttonBit(e.button))
                frame.onMouseUp(CPoint(e.x, e.y), stateBits(e.state) & ~bit);
            break;
        }
        case MotionNotify: {
            // Of a run of moves, only the latest position matters.
            XEvent next;
            // Looks at the next event before taking it, so that a click between two moves ends the
            // run and keeps its place. The loop overwrites event, which is why e is bound only
            // afterwards.
            while (XPending(display) > 0 && XPeekEvent(display, &next) && next.type == MotionNotify &&
                   next.xany.window == window)
                XNextEvent(display, &event);
            const XMotionEvent& e = event.xmotion;
            frame.onMouseMoved(CPoint(e.x, e.y), stateBits(e.state));
            break;
        }
        case DestroyNotify:
            if (event.xdestroywindow.window == window) {
                // Keeps the destructor from destroying a window that the server has already
                // removed.
                destroyed = true;
                alive = false;
            }
            break;
        default:
            break;
        }
    }

    void queryPointer(CPoint* where, int32_t* buttons) const {
        // The outputs are left untouched, so the callers return their initial values: no buttons
        // and the default point.
        if (!alive) return;
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask);
        if (where) *where = CPoint(x, y);
        if (buttons) *buttons = stateBits(mask);
    }

    Display* display;
    int32_t width;
    int32_t height;
    Window window = 0;
    cairo_surface_t* surface = nullptr;
    bool alive = false;
    bool destroyed = false;
};

}  // namespace

namespace {

// "Xft.dpi:\t192" among the resource lines; 0 where there is none.
double resourceDpi(const char* resources) {
    for (const char* line = resources; line && *line;) {
        const char* end = std::strchr(line, '\n');
        // A copy of the one line, so that strtod, which skips white space including line ends,
        // cannot pick up a number from the next.
        const std::string text(line, end ? static_cast<std::size_t>(end - line) : std::strlen(line));
        if (text.rfind("Xft.dpi:", 0) == 0) {
            char* after = nullptr;
            // 8 is the length of "Xft.dpi:"; strtod skips the tab after it. A line without a
            // positive number is passed over and the search goes on.
            const double dpi = std::strtod(text.c_str() + 8, &after);
            if (after != text.c_str() + 8 && dpi > 0) return dpi;
        }
        line = end ? end + 1 : nullptr;
    }
    return 0;
}

ScreenScale readScreenScale() {
    ScreenScale result;
    if (const char* gdk = std::getenv("GDK_SCALE")) {
        char* end = nullptr;
        const long whole = std::strtol(gdk, &end, 10);
        // Only a whole number from 1 to 4 with nothing behind it counts: "2" sets both fields to
        // 2, while "1.5" or "0" falls through to the X resources.
        if (end != gdk && *end == '\0' && whole >= 1 && whole <= 4) {
            result.scale = result.toolkitApplied = static_cast<double>(whole);
            return result;
        }
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return result;
    // The string belongs to the display, so it is parsed before the connection closes.
    const double dpi = resourceDpi(XResourceManagerString(display));
    XCloseDisplay(display);
    // 192 dpi gives 2, 110 gives 4.58 quarters and so 1.25, and 72 is raised to 1. toolkitApplied
    // stays 1, as no host has applied this scale.
    if (dpi > 0) result.scale = std::clamp(std::round(dpi / 96 * 4) / 4, 1.0, 4.0);
    return result;
}

}  // namespace

ScreenScale screenScale() {
    // Initialised on the first call, once even with several threads; a later change of the
    // environment or resources has no effect in this process.
    static const ScreenScale scale = readScreenScale();
    return scale;
}

std::unique_ptr<PlatformWindow> openPlatformWindow(void* parent, int32_t width, int32_t height) {
    if (!parent || width <= 0 || height <= 0) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    // The parent pointer is not an address but carries the X window id as its value, which holds
    // on any connection to the same server.
    auto window = std::make_unique<X11Window>(display, static_cast<Window>(reinterpret_cast<uintptr_t>(parent)),
                                              width, height);
    // The window already owns the connection, so dropping it here closes the display and removes
    // its entry from the trap.
    if (!window->ok()) return nullptr;
    return window;
}

}  // namespace toolkit
