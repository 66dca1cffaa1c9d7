#pragma once
// How much ordinary audio follows a fuzz input's calls before every output must
// be finite. The full second finds a filter left unstable that diverges slowly;
// the short run finds what breaks at once, which is nearly everything, at a
// fraction of the cost. The fuzzers give the full second to a sample of their
// inputs, chosen by the bytes so that a rerun of an input checks it alike; the
// corpus replays in the tests give it to every input.
#include <cstddef>
#include <cstdint>

namespace fuzzing {

enum class Recovery { brief, full };

// Ordinary audio before the outputs are checked, in frames: the full second
// at the effect's rate, or this much.
constexpr long kBriefRecoveryFrames = 2048;
// One input in this many gets the full second.
constexpr uint32_t kFullRecoveryOneIn = 16;

inline long recoveryFrames(Recovery recovery, long second) {
    return recovery == Recovery::full || second < kBriefRecoveryFrames ? second : kBriefRecoveryFrames;
}

// FNV-1a of the input.
inline Recovery sampledRecovery(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash % kFullRecoveryOneIn == 0 ? Recovery::full : Recovery::brief;
}

}  // namespace fuzzing
