#pragma once
// The seam between the frame and a window system: a child window that shows the
// frame's image and hands its input events to the frame. The frame never sees
// the window system's own types.
#include <cstdint>
#include <memory>

#include "cgeometry.h"

class CFrame;

namespace toolkit {

class OffscreenImage;

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;

    // Shows this part of the image in the window.
    virtual void present(const OffscreenImage& image, const CRect& area) = 0;
    // Hands every pending input event to the frame (onMouseDown, ..., presentArea).
    virtual void pumpEvents(CFrame& frame) = 0;
    // The buttons and modifiers held now (CButton bits) and the pointer position.
    virtual int32_t currentButtons() const = 0;
    virtual CPoint currentPointer() const = 0;
    // The window system's own handle of the child window (an X11 Window id, an
    // HWND), for hosts that embed the editor by its window.
    virtual uintptr_t nativeHandle() const = 0;
    // Gives the same window a new size, so that hosts holding its handle keep it.
    virtual void resize(int32_t width, int32_t height) = 0;
    // A file descriptor that turns readable when events wait (the X connection),
    // for hosts that watch it; -1 where the window system has none.
    virtual int eventDescriptor() const { return -1; }
};

// A child window of parent, width x height pixels, shown at once; null when the
// window system or the window cannot be had.
std::unique_ptr<PlatformWindow> openPlatformWindow(void* parent, int32_t width, int32_t height);

// The screen's scale as the desktop sets it, read once per process: on Linux
// the GDK_SCALE variable (a whole number) where it is set, else the X
// resources' Xft.dpi over 96 in quarters; 1 where neither says more.
// toolkitApplied is the part that toolkit hosts (GTK) already apply to the
// sizes they are told: GDK_SCALE's.
struct ScreenScale {
    double scale = 1;
    double toolkitApplied = 1;
};
ScreenScale screenScale();

}  // namespace toolkit
