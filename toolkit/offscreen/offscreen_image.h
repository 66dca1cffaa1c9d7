#pragma once
// The frame's drawing surface: a premultiplied ARGB image in memory with a draw
// context on it. Tests and screenshots read it; a window backend shows it.
#include <cstdint>
#include <memory>
#include <vector>

#include "cdrawcontext.h"

namespace toolkit {

class OffscreenImage {
public:
    // An opaque black image of width x height image pixels, drawn into at scale
    // (image pixels per window pixel); valid() is false if the surface could
    // not be made.
    OffscreenImage(int32_t width, int32_t height, double scale = 1);
    ~OffscreenImage();
    OffscreenImage(const OffscreenImage&) = delete;
    OffscreenImage& operator=(const OffscreenImage&) = delete;

    bool valid() const { return context != nullptr; }
    int32_t width() const { return imageWidth; }
    int32_t height() const { return imageHeight; }
    // Rows of width() pixels, 0xAARRGGBB premultiplied.
    const uint32_t* pixels() const { return data.data(); }
    uint32_t pixelAt(int32_t x, int32_t y) const;
    CDrawContext* drawContext() const { return context.get(); }
    // Writes what has been drawn so far; false on failure.
    bool writePng(const char* path) const;

private:
    int32_t imageWidth;
    int32_t imageHeight;
    std::vector<uint32_t> data;
    std::unique_ptr<CDrawContext> context;
};

// The draw context over caller-owned pixels (as above); null on failure,
// also for a scale the backend does not draw at.
std::unique_ptr<CDrawContext> createDrawContext(uint32_t* pixels, int32_t width, int32_t height, double scale = 1);

// Window pixels to image pixels at a scale, rounded, so that neighbouring
// areas meet without a gap.
int32_t toImage(int32_t windowPixels, double scale);
CRect toImage(const CRect& windowArea, double scale);

}  // namespace toolkit
