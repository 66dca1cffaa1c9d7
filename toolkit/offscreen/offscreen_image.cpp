// The frame's offscreen image: premultiplied ARGB pixels that the platform's draw
// context draws into, written out through libpng for screenshots.
#include <png.h>

#include <cmath>
#include <cstring>

#include "offscreen/offscreen_image.h"

namespace toolkit {

OffscreenImage::OffscreenImage(int32_t width, int32_t height, double scale)
    : imageWidth(width > 0 ? width : 0), imageHeight(height > 0 ? height : 0) {
    if (imageWidth == 0 || imageHeight == 0) return;
    data.assign(static_cast<std::size_t>(imageWidth) * imageHeight, 0xFF000000u);
    context = createDrawContext(data.data(), imageWidth, imageHeight, scale);
}

int32_t toImage(int32_t windowPixels, double scale) {
    return static_cast<int32_t>(std::lround(windowPixels * scale));
}

CRect toImage(const CRect& windowArea, double scale) {
    return CRect(toImage(windowArea.left, scale), toImage(windowArea.top, scale), toImage(windowArea.right, scale),
                 toImage(windowArea.bottom, scale));
}

OffscreenImage::~OffscreenImage() = default;

uint32_t OffscreenImage::pixelAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight) return 0;
    return data[static_cast<std::size_t>(y) * imageWidth + x];
}

bool OffscreenImage::writePng(const char* path) const {
    if (!valid() || !path) return false;
    // PNG stores straight alpha: each colour is divided by its alpha first. In
    // memory a 0xAARRGGBB word is the bytes B, G, R, A.
    std::vector<uint32_t> straight(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const uint32_t p = data[i];
        const uint32_t a = p >> 24;
        auto unscale = [a](uint32_t c) { return a == 0 ? 0u : (c * 255 + a / 2) / a; };
        straight[i] = (a << 24) | (unscale((p >> 16) & 0xFF) << 16) | (unscale((p >> 8) & 0xFF) << 8) |
                      unscale(p & 0xFF);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(imageWidth);
    png.height = static_cast<png_uint_32>(imageHeight);
    png.format = PNG_FORMAT_BGRA;
    const bool written = png_image_write_to_file(&png, path, 0, straight.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return written;
}

}  // namespace toolkit
