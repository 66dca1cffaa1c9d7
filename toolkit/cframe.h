#pragma once
// The top-level view of an editor window. It holds the views (in drawing order,
// later ones on top), draws them into its own offscreen image and, when it has a
// parent window, shows that image in a child window of it. It handles the
// window's events under its lock and redraws what changed at each idle pass.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "cview.h"

class CEditor;
namespace toolkit {
class OffscreenImage;
class PlatformWindow;
}

class CFrame : public CView {
public:
    // size: the window's rectangle in window pixels, from (0, 0); views use the
    // same pixels. scale: image pixels per window pixel, with which the image and
    // the child window are made (and events from the window are read).
    // systemWindow: the host's parent window (an X11 Window id on Linux), or null
    // for an offscreen frame. editor may be null. Check isValid() afterwards.
    CFrame(const CRect& size, void* systemWindow, CEditor* editor, double scale = 1);
    // Releases every view it holds and closes its window.
    ~CFrame() override;

    // False when the frame's image, or its window when a parent was given, could
    // not be created; such a frame draws nothing and should be released at once.
    bool isValid() const;

    // Takes over the caller's reference: the frame releases it on removeView or
    // when it is destroyed. Answers false (and takes nothing) for null or a view
    // already held.
    bool addView(CView* view);
    // withForget: release the frame's reference (the default).
    bool removeView(CView* view, bool withForget = true);
    bool isChild(const CView* view) const;
    int32_t getNbViews() const { return static_cast<int32_t>(views.size()); }
    CView* getView(int32_t index) const;

    // The background is drawn first, from its top-left corner.
    void setBackground(CBitmap* bitmap) override;
    // Marking the frame dirty (setDirty) redraws everything at the next idle pass;
    // invalidate redraws one area of it.
    void invalidate(const CRect& area);

    // The idle pass, under the lock: handles pending window events (unless called
    // from inside event handling), then redraws every dirty view and shows the
    // result.
    void idle();
    // "Run the idle processing now", for controls during their mouse handling:
    // the editor's idle pump if there is an editor, else idle().
    void doIdleStuff();

    // The frame's recursive lock, held while it handles each event and during the
    // editor's idle. Usable with std::lock_guard.
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

    CEditor* getEditor() const { return editor; }

    double getScale() const { return scale; }
    // Draws at a new scale from now on: a new image, and the same child window
    // at the new size. The views stay (their bitmaps are the caller's to
    // replace). False, with the frame as it was, when the image cannot be made.
    bool setScale(double newScale);
    // The image's (and the child window's) size in its own pixels.
    CRect getImageSize() const;

    // The buttons and modifiers held now, and the pointer position in window
    // pixels; offscreen, those of the last event handed in.
    int32_t getCurrentMouseButtons() const;
    CPoint getCurrentMouseLocation() const;
    // The child window's handle in the window system (an X11 Window id, an HWND);
    // 0 offscreen.
    uintptr_t getNativeHandle() const;
    // The window's event descriptor (see PlatformWindow), or -1.
    int getEventDescriptor() const;

    // Events, in image pixels (the child window's own), from the window backend
    // or a test; the views get them in window pixels. Each takes the lock. A
    // button press goes to the topmost mouse-enabled view under the pointer,
    // which then gets the moves and releases until no button is held.
    void onMouseDown(const CPoint& where, int32_t buttons);
    void onMouseMoved(const CPoint& where, int32_t buttons);
    void onMouseUp(const CPoint& where, int32_t buttons);
    // To the topmost mouse-enabled view under where; answers whether it used it.
    bool onWheel(const CPoint& where, float distance, int32_t buttons);
    using CView::onWheel;
    // To each view from the top until one uses it; -1 if none did.
    int32_t onKeyDown(const CKeyCode& key) override;
    int32_t onKeyUp(const CKeyCode& key) override;

    bool isTypeOf(const char* type) const override;

    // The offscreen image as last drawn (call idle() first for the current state):
    // one pixel (in image pixels) as premultiplied ARGB 0xAARRGGBB (0 outside),
    // or a PNG file.
    uint32_t pixelAt(int32_t x, int32_t y);
    bool writePng(const char* path);

    // Called by the window backend when part of the window (image pixels) must
    // be shown again.
    void presentArea(const CRect& area);

private:
    // Counts the event handlers running, so that idle passes started from inside
    // them do not handle further events.
    class Dispatch;

    void redrawDirty();
    void drawArea(const CRect& area);
    CView* viewAt(const CPoint& where) const;
    int32_t offerKey(const CKeyCode& key, int32_t (CView::*handler)(const CKeyCode&));
    void endGesture(const CPoint& where, int32_t buttons);
    // An event's image pixel as the window pixel it lies in.
    CPoint toWindow(const CPoint& imagePoint) const;

    CEditor* editor;
    double scale;
    std::recursive_mutex mutex;
    std::vector<CView*> views;
    std::unique_ptr<toolkit::OffscreenImage> image;
    std::unique_ptr<toolkit::PlatformWindow> window;
    bool valid = false;
    CView* mouseView = nullptr;
    int32_t dispatchDepth = 0;
    int32_t lastButtons = 0;
    CPoint lastWhere;
    CRect invalidArea;
};
