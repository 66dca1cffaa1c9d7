#pragma once
// A decoded image: one of the module's embedded PNG assets, found by number, or
// pixels made by the caller. Shared by reference counting; views that show it
// remember it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cgeometry.h"
#include "creferencecounter.h"

class CDrawContext;

class CBitmap : public CReferenceCounter {
public:
    // The asset with this number (100-116); without such an asset, or if it does
    // not decode, the bitmap is empty (0 x 0, isLoaded() false).
    explicit CBitmap(int32_t resourceId);
    // Caller-made pixels: premultiplied ARGB 0xAARRGGBB, width x height, row by row.
    CBitmap(int32_t width, int32_t height, std::vector<uint32_t> pixels, bool alpha = true);
    // Asset resourceId drawn for a scaled screen: frames of width x frameHeight window
    // pixels stacked as in an asset, each painted (at round(width x scale) x
    // round(frameHeight x scale) image pixels) when a view first shows it.
    // Sixteen painted frames are kept, the longest unused going first. An
    // empty painting is a fully transparent frame, and a fully transparent one
    // is kept empty.
    using FramePainter = std::function<std::vector<uint32_t>(int32_t frame)>;
    CBitmap(int32_t resourceId, int32_t width, int32_t frameHeight, int32_t frames, double scale, bool alpha,
            FramePainter painter);
    ~CBitmap() override;

    bool isLoaded() const { return width > 0 && height > 0; }
    int32_t getResourceId() const { return resourceId; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    // Whether the image carries an alpha channel (it is then composited).
    bool hasAlpha() const { return alpha; }
    // The image pixels per window pixel: 1 for assets and caller-made pixels.
    double getScale() const { return scale; }
    // Premultiplied ARGB of one pixel; 0 outside the image (and for a painted strip).
    uint32_t pixelAt(int32_t x, int32_t y) const;

    // Draws the part that starts at offset into rect, composited by its alpha.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint()) const;
    // As draw, with pure magenta (255, 0, 255) treated as fully transparent too.
    void drawTransparent(CDrawContext* context, const CRect& rect,
                         const CPoint& offset = CPoint()) const;

    // Bitmaps alive in the process, for leak checks.
    static int32_t getLiveCount();

private:
    int32_t resourceId = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool alpha = false;
    // Immutable once decoded; an embedded asset's pixels are shared by every
    // bitmap of it in the process.
    std::shared_ptr<const std::vector<uint32_t>> pixels;
    // Built on the first drawTransparent, on the user-interface thread.
    mutable std::vector<uint32_t> keyedPixels;

    // A painted strip's frames, on the user-interface thread.
    struct PaintedFrame {
        bool painted = false;
        uint64_t lastUse = 0;
        std::vector<uint32_t> pixels;
    };
    const PaintedFrame& paintedFrame(int32_t frame) const;
    double scale = 1;
    int32_t frameHeight = 0;
    FramePainter painter;
    mutable std::vector<PaintedFrame> frames;
    mutable uint64_t uses = 0;
    mutable int32_t paintedCount = 0;

    static std::atomic<int32_t> liveCount;
};
