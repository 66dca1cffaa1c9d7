// The embedded assets: found by number, decoded with their sizes and alpha.
#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

#include "platform/assets.h"
#include "platform/png_decoder.h"
#include "toolkit.h"

namespace {

// A PNG written by cairo from straight colours.
std::vector<unsigned char> encode(int32_t width, int32_t height, bool alpha, uint32_t argbPremultiplied) {
    // The surface format decides whether the PNG gets an alpha channel; RGB24 is written without
    // one.
    cairo_surface_t* surface =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // cairo may pad its rows, so they are addressed by stride and not by width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = argbPremultiplied;
    // cairo must be told of pixels written behind its back before it reads the surface again.
    cairo_surface_mark_dirty(surface);
    std::vector<unsigned char> bytes;
    // cairo hands over the PNG in chunks, which the callback appends to the vector passed as
    // closure.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* chunk, unsigned int length) {
            auto* out = static_cast<std::vector<unsigned char>*>(closure);
            out->insert(out->end(), chunk, chunk + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

}  // namespace

TEST(Assets, PngDecodesToPremultipliedPixelsWithItsAlpha) {
    toolkit::DecodedImage image;
    // Half-transparent red: alpha 128 with red already multiplied down to 64. The PNG stores
    // straight red 128, and decoding has to multiply it back to 64.
    const std::vector<unsigned char> translucent = encode(3, 2, true, 0x80400000u);
    ASSERT_TRUE(toolkit::decodePng(translucent.data(), translucent.size(), image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_TRUE(image.alpha);
    // Index 5 is the last pixel of the 3 x 2 image, so both rows must have been decoded.
    EXPECT_EQ(image.pixels.at(5), 0x80400000u);

    const std::vector<unsigned char> opaque = encode(2, 2, false, 0xFF123456u);
    // Decodes into the image used above, so the alpha flag has to go back to false.
    ASSERT_TRUE(toolkit::decodePng(opaque.data(), opaque.size(), image));
    EXPECT_FALSE(image.alpha);
    EXPECT_EQ(image.pixels.at(3), 0xFF123456u);

    std::vector<unsigned char> broken = opaque;
    broken.resize(broken.size() / 2);
    EXPECT_FALSE(toolkit::decodePng(broken.data(), broken.size(), image));
    // A failed decode must also clear the 2 x 2 size left by the previous one.
    EXPECT_EQ(image.width, 0);
}

TEST(Assets, EveryEmbeddedAssetIsFoundByNumberWithItsSize) {
    struct Expected {
        int32_t id;
        int32_t width;
        int32_t height;
        bool alpha;
    };
    const Expected table[] = {
        {100, 672, 504, false}, {101, 672, 1008, true}, {102, 88, 9064, true}, {103, 30, 319, true},
        {104, 140, 11139, false}, {105, 30, 60, true}, {106, 88, 616, true}, {107, 88, 352, true},
        {108, 28, 56, true}, {109, 10, 28, true}, {110, 136, 70, true}, {111, 136, 42, true},
        {112, 136, 42, true}, {113, 136, 28, true}, {114, 136, 28, true}, {115, 136, 28, true},
        {116, 136, 112, true},
    };
    // A build without assets is skipped, since every lookup below would fail.
    if (toolkit::embeddedAssetCount == 0) GTEST_SKIP() << "this build embeds no assets";
    EXPECT_EQ(toolkit::embeddedAssetCount, 17u);
    for (const Expected& e : table) {
        SCOPED_TRACE(e.id);
        const toolkit::Asset* asset = toolkit::findAsset(e.id);
        // Stops the test on a null result, because the next line reads through the pointer.
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->id, e.id);
        auto* bitmap = new CBitmap(e.id);
        EXPECT_TRUE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getResourceId(), e.id);
        EXPECT_EQ(bitmap->getWidth(), e.width);
        EXPECT_EQ(bitmap->getHeight(), e.height);
        EXPECT_EQ(bitmap->hasAlpha(), e.alpha);
        // Gives up the reference that came with new; the bitmap is not used after this.
        bitmap->forget();
    }
    // The numbers just outside 100 to 116 must find nothing, not a neighbouring asset.
    EXPECT_EQ(toolkit::findAsset(99), nullptr);
    EXPECT_EQ(toolkit::findAsset(117), nullptr);
}

TEST(Assets, AMissingAssetGivesAnEmptyBitmapThatDrawsNothing) {
    auto* bitmap = new CBitmap(999);
    EXPECT_FALSE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->pixelAt(0, 0), 0u);
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
    frame->setBackground(bitmap);
    // The test drops its own reference before the frame draws, so the background then depends on
    // the frame's hold on it.
    bitmap->forget();
    frame->idle();
    // With nothing to draw as background, the pixel is opaque black and not transparent.
    EXPECT_EQ(frame->pixelAt(5, 5), 0xFF000000u);
    frame->forget();
}
