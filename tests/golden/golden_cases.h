#pragma once
// The cases of the golden test: a fixed signal through the effect for every
// factory program, oversampling factor and stereo mode, plus settings that no
// factory program reaches. Each case renders to one 64-bit checksum.
#include <cstdint>
#include <string>
#include <vector>

namespace golden {

struct Case {
    std::string name;  // unique, without spaces: the key in checksums.txt
    int32_t program;
    int32_t factorIndex;  // 0..3 for 1x, 2x, 4x, 8x
    int32_t stereoMode;   // 0..6
    int32_t extra;        // -1 for the program as it is, else an index into the extra settings
};

std::vector<Case> allCases();

// Renders the case through a freshly built effect (noise seeds from a fixed
// counter) and hashes every output sample, meter and clip indicator.
uint64_t render(const Case& c);

}  // namespace golden
