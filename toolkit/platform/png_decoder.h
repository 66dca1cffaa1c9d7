#pragma once
// PNG bytes to premultiplied ARGB pixels (0xAARRGGBB), or to words taken as
// they are, through libpng.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolkit {

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    bool alpha = false;  // the file has an alpha channel or a transparent colour
    std::vector<uint32_t> pixels;
};

// False (and image left empty) when the bytes are not a PNG that decodes.
bool decodePng(const unsigned char* data, std::size_t size, DecodedImage& image);
// As decodePng for a file whose channels are data, not colour: each pixel's R,
// G, B and A bytes as they are in bits 16-23, 8-15, 0-7 and 24-31 (A 0 where the
// file has no alpha channel).
bool decodePngWords(const unsigned char* data, std::size_t size, DecodedImage& image);

}  // namespace toolkit
