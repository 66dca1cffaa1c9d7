#pragma once
// A small deterministic generator per thread, so that each run of the race tests
// takes the same paths.
#include <cstdint>

struct Dice {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
    float unit() { return static_cast<float>(next() & 0xffff) / 65535.0f; }
};
