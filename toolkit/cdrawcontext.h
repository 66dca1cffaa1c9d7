#pragma once
// What views draw through. Coordinates are window pixels; every operation is
// limited to the current clip rectangle. A backend (the offscreen image on
// Linux) implements it; views never see the library underneath. On a scaled
// screen the image has scale x as many pixels each way: window pixels map to
// image pixels by rounding, so areas that share an edge share it in the image.
#include <cstdint>

#include "cgeometry.h"

class CDrawContext {
public:
    virtual ~CDrawContext() = default;

    // Image pixels per window pixel.
    virtual double getScale() const { return 1; }

    // Copies the part of an image that starts at source into dest, composited
    // over what is there. pixels: premultiplied ARGB, 0xAARRGGBB per pixel, rows
    // of width pixels, drawn at the context's scale (width and height count
    // image pixels; source and dest are window pixels).
    virtual void drawImage(const uint32_t* pixels, int32_t width, int32_t height, const CRect& dest,
                           const CPoint& source) = 0;
    virtual void fillRect(const CRect& rect, const CColor& color) = 0;
    // A one-pixel outline just inside rect.
    virtual void frameRect(const CRect& rect, const CColor& color) = 0;
    // One line of UTF-8 text, vertically centred in rect.
    virtual void drawString(const char* text, const CRect& rect, CHoriTxtAlign align, CFontId font,
                            const CColor& color) = 0;

    // Later drawing stays inside rect (and the image).
    virtual void setClipRect(const CRect& rect) = 0;
};
