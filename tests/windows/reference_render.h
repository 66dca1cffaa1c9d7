#pragma once
// The short render that the Windows DLLs must reproduce: a fixed stereo signal
// through a fresh effect in blocks, at real time and offline with Render8x on.
// Only the effect's binary interface is used, so that the same code runs in the
// Windows test and in print_reference.cpp against the Linux library.
#include <cmath>
#include <cstdint>
#include <vector>

#include "aeffect.h"

namespace reference {

constexpr int32_t kFrames = 8192;
constexpr int32_t kBlock = 256;
// Every kStride-th frame of each channel goes into the committed table.
constexpr int32_t kStride = 32;
constexpr int32_t kRender8x = 17;

// The signal: two tones under a swelling and decaying envelope, loud enough to
// drive the compressor and the limiter.
inline void signal(std::vector<float>& left, std::vector<float>& right) {
    left.resize(kFrames);
    right.resize(kFrames);
    const double pi = 3.14159265358979323846;
    for (int32_t n = 0; n < kFrames; ++n) {
        const double t = static_cast<double>(n) / kFrames;
        const double envelope = 1.6 * std::sin(pi * t) * std::sin(pi * t);
        left[n] = static_cast<float>(envelope * std::sin(2 * pi * 441.0 * n / 44100.0));
        right[n] = static_cast<float>(0.7 * envelope * std::sin(2 * pi * 661.5 * n / 44100.0));
    }
}

// Renders through effect (already created through the entry point) and returns
// the kept frames, left and right interleaved.
inline std::vector<float> render(AEffect* effect, bool render8x) {
    auto dispatch = [effect](int32_t opcode, intptr_t value, float opt) {
        return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
    };
    dispatch(effSetSampleRate, 0, 44100.0f);
    dispatch(effSetBlockSize, kBlock, 0);
    effect->setParameter(effect, kRender8x, render8x ? 1.0f : 0.0f);
    dispatch(effMainsChanged, 1, 0);
    std::vector<float> inL, inR;
    signal(inL, inR);
    std::vector<float> outL(kFrames), outR(kFrames);
    for (int32_t start = 0; start < kFrames; start += kBlock) {
        float* inputs[] = {inL.data() + start, inR.data() + start};
        float* outputs[] = {outL.data() + start, outR.data() + start};
        effect->processReplacing(effect, inputs, outputs, kBlock);
    }
    std::vector<float> kept;
    for (int32_t n = 0; n < kFrames; n += kStride) {
        kept.push_back(outL[n]);
        kept.push_back(outR[n]);
    }
    return kept;
}

}  // namespace reference
