// pelta-render's --screenshot: the editor drawn offscreen into a PNG of the window's size.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pelta_gui.h"
#include "render/failure.h"
#include "render/screenshot.h"

namespace {

// Reads four bytes, highest first, as PNG stores its integers: 00 00 02 A0 gives 2 * 256 + 160 =
// 672. It checks no bounds, so callers first assert that the file is long enough.
uint32_t bigEndian(const std::vector<unsigned char>& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// AddressSanitizer's allocator keeps the heap out of mallinfo2's sight.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELTA_HEAP_HIDDEN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PELTA_HEAP_HIDDEN)
constexpr bool heapIsMeasured = false;
#else
constexpr bool heapIsMeasured = true;
#endif

TEST(Screenshot, WritesTheWholeWindowAsAPngAndRefusesUnknownPrograms) {
    const std::string path = ::testing::TempDir() + "pelta-screenshot-" + std::to_string(getpid()) + ".png";
    render::writeScreenshot(path, "DRUM BUSS", render::Captions::russian);
    // The Russian captions leave their mark on the language choice, which is read here without any
    // editor instance.
    EXPECT_EQ(PeltaGUI::getLanguageChoice(), 0.0f);
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The height field ends at byte 23, so this must stop the test before the reads below.
    ASSERT_GT(bytes.size(), 24u);
    // Byte 0 of the signature is not a letter; the name follows in bytes 1 to 3.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_EQ(bigEndian(bytes, 16), 672u);
    EXPECT_EQ(bigEndian(bytes, 20), 504u);
    // Removed before the next call reuses the path; otherwise the last check would find this file.
    unlink(path.c_str());

    EXPECT_THROW(render::writeScreenshot(path, "no such program", render::Captions::english), render::Failure);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(Screenshot, AtAScaleTheImageHasTheScaledSizeAndTheCostIsTold) {
    const std::string path = ::testing::TempDir() + "pelta-screenshot-scaled-" + std::to_string(getpid()) + ".png";
    // If the zoom counted, the width would be at least 672 * 3 = 2016, not 672 * 1.5 = 1008.
    PeltaGUI::setUserZoom(3);  // the user's zoom does not decide a screenshot's scale
    const render::ScreenshotCost cost = render::writeScreenshot(path, "", render::Captions::english, 1.5);
    EXPECT_EQ(cost.width, 1008);
    EXPECT_EQ(cost.height, 756);
    EXPECT_GT(cost.milliseconds, 0);
    if (heapIsMeasured) {
        EXPECT_GT(cost.megabytes, 1);
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 24u);
    // The header must agree with the size reported in cost.
    EXPECT_EQ(bigEndian(bytes, 16), 1008u);
    EXPECT_EQ(bigEndian(bytes, 20), 756u);
    unlink(path.c_str());
}

}  // namespace
