#pragma once
// A block run in pieces at the offsets of the parameter changes inside it, so
// that each change applies at its own sample. Between two changes the value
// steps (no ramp): each change redesigns filters.
#include <algorithm>
#include <cstdint>
#include <limits>

constexpr int32_t kNoFurtherChange = std::numeric_limits<int32_t>::max();

// applyDue(position) applies every change at an offset up to `position` and
// returns the offset of the next one still pending, or kNoFurtherChange;
// render(from, to) runs frames from..to-1. Changes at or past the block's end
// apply after its last frame.
template <typename ApplyDue, typename Render>
void runSplitAtChanges(int32_t frames, ApplyDue&& applyDue, Render&& render) {
    int32_t position = 0;
    while (position < frames) {
        // A pending change lies past `position`; a broken answer still moves on.
        const int32_t next = std::min(frames, std::max(position + 1, applyDue(position)));
        render(position, next);
        position = next;
    }
    applyDue(kNoFurtherChange);
}
