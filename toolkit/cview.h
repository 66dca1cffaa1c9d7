#pragma once
// The base of everything the frame shows: a rectangle with an optional
// background bitmap that draws itself and may take mouse, wheel and key events.
#include <atomic>
#include <cstdint>

#include "cgeometry.h"
#include "creferencecounter.h"

class CBitmap;
class CDrawContext;
class CFrame;
class CEditor;

class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size);
    // Releases the background bitmap.
    ~CView() override;

    // Default: the background bitmap, if any, from its top-left corner.
    virtual void draw(CDrawContext* context);

    // A button went down over the view; where is in window pixels; buttons as in
    // CButton, or -1 to read the current state.
    virtual void mouse(CDrawContext* context, const CPoint& where, int32_t buttons = -1);
    // While a button that went down over this view is held, the pointer moved or a
    // button was released; buttons is the state after the event.
    virtual void mouseMoved(CDrawContext* context, const CPoint& where, int32_t buttons);
    virtual void mouseUp(CDrawContext* context, const CPoint& where, int32_t buttons);
    // distance: wheel steps, positive away from the user. Answers whether the view
    // used it.
    virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);
    // Answers 1 if the view used the key, -1 if not.
    virtual int32_t onKeyDown(const CKeyCode& key);
    virtual int32_t onKeyUp(const CKeyCode& key);

    // True for "CView"; subclasses add their own names.
    virtual bool isTypeOf(const char* type) const;

    // Dirty views are redrawn at the frame's next idle pass. Safe from any thread.
    virtual bool isDirty() const { return dirty.load(std::memory_order_relaxed); }
    virtual void setDirty(bool state = true) { dirty.store(state, std::memory_order_relaxed); }
    // Called by the frame just before it draws the view: what is drawn from here on
    // counts as shown.
    virtual void willDraw() { setDirty(false); }

    const CRect& getViewSize() const { return size; }

    // The view keeps one reference to its background; null clears it.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setTransparency(bool state);
    bool getTransparency() const { return transparent; }

    // The frame that holds the view, null while it is in none.
    CFrame* getFrame() const { return frame; }
    // The frame's editor, null without one.
    CEditor* getEditor() const;

    // Called by the frame when the view is added to it or removed from it.
    virtual void attached(CFrame* parent) { frame = parent; }
    virtual void removed() { frame = nullptr; }

    // Views alive in the process (the frame counts as one), for leak checks.
    static int32_t getLiveCount();

protected:
    // The part of the background that starts at source, into the view's rectangle:
    // keyed transparent when the transparency flag is on, composited otherwise.
    void drawBackground(CDrawContext* context, const CPoint& source = CPoint()) const;

    CRect size;
    CBitmap* background = nullptr;
    CFrame* frame = nullptr;
    bool mouseEnabled = true;
    bool transparent = false;

private:
    std::atomic<bool> dirty{true};

    static std::atomic<int32_t> liveCount;
};
