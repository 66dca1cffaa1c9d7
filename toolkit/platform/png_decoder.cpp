/*
 * Turns PNG bytes in memory into 32-bit words through libpng's simplified read interface. Both
 * public functions start in decodeRgba, which resets the image, checks the size and yields
 * straight RGBA bytes; they then pack these into pixels, one multiplying colour by alpha, the
 * other keeping the channels as they are. Size and pixels are set only after a complete read, so a
 * failure leaves the image empty.
 */
#include "platform/png_decoder.h"

#include <png.h>

#include <cstring>

namespace toolkit {

namespace {

uint32_t premultiplied(const unsigned char* rgba) {
    const uint32_t a = rgba[3];
    // Adding 127 rounds to the nearest value: c 100 with a 128 gives 12927 / 255 = 50.
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale(rgba[0]) << 16) | (scale(rgba[1]) << 8) | scale(rgba[2]);
}

// The file's pixels as 8-bit RGBA, straight; false when it does not decode.
bool decodeRgba(const unsigned char* data, std::size_t size, DecodedImage& image,
                std::vector<unsigned char>& rgba) {
    image = DecodedImage();
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) return false;
    // Taken before the next line replaces the file's own format with the requested one, which has
    // alpha in any case.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_RGBA;
    constexpr png_uint_32 limit = 1u << 15;
    if (png.width == 0 || png.height == 0 || png.width > limit || png.height > limit) {
        png_image_free(&png);
        return false;
    }
    rgba.assign(PNG_IMAGE_SIZE(png), 0);
    // Stride 0 means tightly packed rows, so pixel i starts at byte 4 * i, as both callers assume.
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.alpha = alpha;
    return true;
}

}  // namespace

bool decodePng(const unsigned char* data, std::size_t size, DecodedImage& image) {
    std::vector<unsigned char> rgba;
    if (!decodeRgba(data, size, image, rgba)) return false;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = premultiplied(&rgba[4 * i]);
    return true;
}

bool decodePngWords(const unsigned char* data, std::size_t size, DecodedImage& image) {
    std::vector<unsigned char> rgba;
    if (!decodeRgba(data, size, image, rgba)) return false;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const unsigned char* p = &rgba[4 * i];
        // For a file without alpha libpng fills in 255, which would look like data; the flag turns
        // it into 0.
        const uint32_t a = image.alpha ? p[3] : 0;
        image.pixels[i] = (a << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
    return true;
}

}  // namespace toolkit
