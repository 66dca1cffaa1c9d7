// The draw context on Windows: our own compositor over the premultiplied ARGB
// pixels, rounding as the Linux backend's image library does, so that both
// draw the same image; text is rasterised by GDI into a coverage mask. At a
// scale, window pixels map to image pixels as on Linux (toImage).
#include "windows_api.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "offscreen/offscreen_image.h"

namespace toolkit {

namespace {

// a * b / 255, rounded.
uint32_t mul8(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

// Premultiplied source over destination, per channel.
uint32_t over(uint32_t source, uint32_t dest) {
    // Clear pixels (most of a caption overlay) leave the destination as it is.
    if (source == 0) return dest;
    const uint32_t inverse = 255 - (source >> 24);
    if (inverse == 0) return source;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t value = ((source >> shift) & 0xFF) + mul8((dest >> shift) & 0xFF, inverse);
        result |= std::min<uint32_t>(value, 255) << shift;
    }
    return result;
}

// A colour scaled by coverage (0-255), premultiplied.
uint32_t premultiplied(const CColor& c, uint32_t coverage) {
    const uint32_t a = mul8(c.alpha, coverage);
    return (a << 24) | (mul8(c.red, a) << 16) | (mul8(c.green, a) << 8) | mul8(c.blue, a);
}

std::wstring widened(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

class RgbaDrawContext final : public CDrawContext {
public:
    RgbaDrawContext(uint32_t* pixels, int32_t width, int32_t height, double scale)
        : pixels(pixels), width(width), bounds(0, 0, width, height), clip(bounds), scale(scale) {}

    double getScale() const override { return scale; }

    void drawImage(const uint32_t* image, int32_t imageWidth, int32_t imageHeight, const CRect& windowDest,
                   const CPoint& windowSource) override {
        if (!image || imageWidth <= 0 || imageHeight <= 0 || windowDest.isEmpty()) return;
        const CRect dest = toImage(windowDest, scale);
        const CPoint source(toImage(windowSource.x, scale), toImage(windowSource.y, scale));
        // The source rectangle's part inside the image, placed at dest.
        const CRect placed(dest.left - source.x, dest.top - source.y, dest.left - source.x + imageWidth,
                           dest.top - source.y + imageHeight);
        const CRect area = dest.intersection(clip).intersection(placed);
        if (area.isEmpty()) return;
        for (int32_t y = area.top; y < area.bottom; ++y) {
            const uint32_t* from = image + static_cast<std::size_t>(y - placed.top) * imageWidth;
            uint32_t* to = row(y);
            for (int32_t x = area.left; x < area.right; ++x) to[x] = over(from[x - placed.left], to[x]);
        }
    }

    void fillRect(const CRect& windowRect, const CColor& color) override {
        const CRect area = toImage(windowRect, scale).intersection(clip);
        if (area.isEmpty()) return;
        const uint32_t value = premultiplied(color, 255);
        for (int32_t y = area.top; y < area.bottom; ++y) {
            uint32_t* to = row(y);
            for (int32_t x = area.left; x < area.right; ++x)
                to[x] = color.alpha == 255 ? value : over(value, to[x]);
        }
    }

    void frameRect(const CRect& windowRect, const CColor& color) override {
        if (windowRect.isEmpty() || color.alpha == 0) return;
        const CRect rect = toImage(windowRect, scale);
        // A line of one window pixel, whole image pixels wide.
        const int32_t line = std::max<int32_t>(1, static_cast<int32_t>(std::lround(scale)));
        const CRect inner(rect.left + line, rect.top + line, rect.right - line, rect.bottom - line);
        const uint32_t value = premultiplied(color, 255);
        // Each outline pixel once, corners included.
        const CRect area = rect.intersection(clip);
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x)
                if (!inner.pointInside(CPoint(x, y))) row(y)[x] = over(value, row(y)[x]);
    }

    void drawString(const char* text, const CRect& windowRect, CHoriTxtAlign align, CFontId fontId,
                    const CColor& color) override {
        if (!text || !*text || windowRect.isEmpty()) return;
        const CRect rect = toImage(windowRect, scale);
        const CRect area = rect.intersection(clip);
        if (area.isEmpty()) return;
        const std::wstring wide = widened(text);
        if (wide.empty()) return;
        const int32_t w = rect.width();
        const int32_t h = rect.height();
        // White text on black in a 32-bit DIB: any channel is the coverage.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        // Arial: 6 is nine pixels to the em; the caption fonts are bold.
        const bool caption = fontId == kCaptionFont || fontId == kSwitchCaptionFont;
        const int em = fontId == kCaptionFont ? 14 : fontId == kSwitchCaptionFont ? 12 : 9;
        HFONT font = CreateFontW(-static_cast<int>(std::lround(em * scale)), 0, 0, 0, caption ? FW_BOLD : FW_NORMAL,
                                 FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
        if (bitmap && font) {
            HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
            HGDIOBJ oldFont = SelectObject(dc, font);
            std::fill_n(static_cast<uint32_t*>(bits), static_cast<std::size_t>(w) * h, 0u);
            SetTextColor(dc, RGB(255, 255, 255));
            SetBkMode(dc, TRANSPARENT);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SIZE extent{};
            GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
            int x = 0;
            if (align == kCenterText)
                x = (w - extent.cx) / 2;
            else if (align == kRightText)
                x = w - extent.cx;
            const int top = (h - (metrics.tmAscent + metrics.tmDescent)) / 2;
            TextOutW(dc, x, top, wide.c_str(), static_cast<int>(wide.size()));
            GdiFlush();
            const auto* mask = static_cast<const uint32_t*>(bits);
            for (int32_t y = area.top; y < area.bottom; ++y) {
                const uint32_t* from = mask + static_cast<std::size_t>(y - rect.top) * w;
                uint32_t* to = row(y);
                for (int32_t px = area.left; px < area.right; ++px) {
                    const uint32_t m = from[px - rect.left];
                    const uint32_t coverage =
                        std::max({(m >> 16) & 0xFFu, (m >> 8) & 0xFFu, m & 0xFFu});
                    if (coverage != 0) to[px] = over(premultiplied(color, coverage), to[px]);
                }
            }
            SelectObject(dc, oldFont);
            SelectObject(dc, oldBitmap);
        }
        if (font) DeleteObject(font);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }

    void setClipRect(const CRect& rect) override { clip = toImage(rect, scale).intersection(bounds); }

private:
    uint32_t* row(int32_t y) { return pixels + static_cast<std::size_t>(y) * width; }

    uint32_t* pixels;
    int32_t width;
    CRect bounds;
    CRect clip;  // in image pixels
    double scale;
};

}  // namespace

std::unique_ptr<CDrawContext> createDrawContext(uint32_t* pixels, int32_t width, int32_t height, double scale) {
    if (!pixels || width <= 0 || height <= 0 || !(scale > 0)) return nullptr;
    return std::make_unique<RgbaDrawContext>(pixels, width, height, scale);
}

}  // namespace toolkit
