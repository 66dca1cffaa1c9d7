// The audio thread's promise: once the first block has run, a block allocates
// nothing, frees nothing and takes the effect's lock exactly once, whatever the
// settings and whatever the samples. The effect is driven through its AEffect
// record, as a host drives it; its lock is the real one with a counting probe.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "aeffect.h"
#include "allocation_counter.h"
#include "plugin.h"

namespace {

std::atomic<long> lockAcquisitions{0};
std::atomic<int32_t> hostProcessLevel{kVstProcessLevelRealtime};

intptr_t VST2_CALL host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterGetCurrentProcessLevel) return hostProcessLevel.load();
    return 0;
}

struct Counts {
    long allocations, releases, locks;
};

Counts countsNow() {
    const AllocationCounts a = allocationCounts();
    return {a.allocations, a.releases, lockAcquisitions.load()};
}

// A list parameter's normalized value for entry `index` of `entries`, taken at
// the middle of the entry so that rounding cannot land on its neighbour.
float listValue(int32_t index, int32_t entries) {
    return (static_cast<float>(index) + 0.5f) / static_cast<float>(entries);
}

// Music-like loud input, then the values hosts do send: NaN, infinities,
// denormals, a huge value, and exact silence long enough for a channel to go idle.
template <typename Sample>
std::vector<Sample> hostileSignal(size_t frames, double phase) {
    std::vector<Sample> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = static_cast<Sample>(0.9 * std::sin(0.031 * static_cast<double>(i) + phase) *
                                   std::sin(0.0007 * static_cast<double>(i)));
    s[frames / 8] = std::numeric_limits<Sample>::quiet_NaN();
    s[frames / 8 + 1] = std::numeric_limits<Sample>::infinity();
    s[frames / 8 + 2] = -std::numeric_limits<Sample>::infinity();
    s[frames / 8 + 3] = std::numeric_limits<Sample>::denorm_min();
    s[frames / 8 + 4] = static_cast<Sample>(1e30);
    for (size_t i = frames / 2; i < frames; ++i) s[i] = 0;
    return s;
}

// What the blocks after the first one cost.
struct Cost {
    long allocations, releases, locks, blocks;
};

class Effect {
public:
    // The host side owns the effect from here on; effClose deletes it.
    Effect() : e((new plugin(host))->getAeffect()) {}
    ~Effect() { e->dispatcher(e, effClose, 0, 0, nullptr, 0); }

    void set(int32_t index, float value) { e->setParameter(e, index, value); }
    void program(intptr_t number) { e->dispatcher(e, effSetProgram, 0, number, nullptr, 0); }
    void start() {
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
    }

    // Two seconds of the signal in blocks of `frames`, float or double, in place or not.
    template <typename Sample>
    Cost blocks(int32_t frames, bool inPlace) {
        constexpr size_t kTotal = 2 * 44100;
        std::vector<Sample> left = hostileSignal<Sample>(kTotal, 0), right = hostileSignal<Sample>(kTotal, 1);
        std::vector<Sample> outLeft(kTotal), outRight(kTotal);
        Counts before{};
        long n = 0;
        for (size_t start = 0; start + static_cast<size_t>(frames) <= kTotal; start += frames, ++n) {
            Sample* in[] = {left.data() + start, right.data() + start};
            Sample* separate[] = {outLeft.data() + start, outRight.data() + start};
            Sample** out = inPlace ? in : separate;
            if constexpr (std::is_same_v<Sample, float>)
                e->processReplacing(e, in, out, frames);
            else
                e->processDoubleReplacing(e, in, out, frames);
            if (n == 0) before = countsNow();
        }
        const Counts after = countsNow();
        return {after.allocations - before.allocations, after.releases - before.releases,
                after.locks - before.locks, n - 1};
    }

private:
    AEffect* e;
};

template <typename Sample>
void expectRealtimeSafe(Effect& fx, int32_t frames, bool inPlace) {
    const Cost c = fx.blocks<Sample>(frames, inPlace);
    EXPECT_EQ(c.allocations, 0) << frames << "-frame blocks";
    EXPECT_EQ(c.releases, 0) << frames << "-frame blocks";
    EXPECT_EQ(c.locks, c.blocks) << frames << "-frame blocks";
}

TEST(RealtimeSafety, BlocksAllocateNothingAndLockOnceInEveryModeAndFactor) {
    hostProcessLevel = kVstProcessLevelRealtime;
    for (int32_t mode = 0; mode < 7; ++mode) {
        for (int32_t factor = 0; factor < 4; ++factor) {
            SCOPED_TRACE(testing::Message() << "stereo mode " << mode << ", factor index " << factor);
            Effect fx;
            fx.set(kStereoMode, listValue(mode, 7));
            fx.set(kOversampling, listValue(factor, 4));
            fx.start();
            expectRealtimeSafe<float>(fx, 512, false);
            expectRealtimeSafe<double>(fx, 512, true);
        }
    }
}

TEST(RealtimeSafety, SettingsAndBlockSizesDoNotChangeTheCost) {
    struct Case {
        const char* name;
        int32_t parameter;
        float value;
        int32_t level;
    };
    const Case cases[] = {
        {"bypass", kBypass, 1, kVstProcessLevelRealtime},
        {"saturation on, limiter after the mix", kSaturationMode, 1, kVstProcessLevelRealtime},
        {"limiter off", kLimiterMode, 1, kVstProcessLevelRealtime},
        {"offline with Render8x", kRender8x, 1, kVstProcessLevelOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostProcessLevel = c.level;
        Effect fx;
        fx.set(c.parameter, c.value);
        fx.start();
        for (int32_t frames : {1, 64, 4096}) {
            expectRealtimeSafe<float>(fx, frames, true);
            expectRealtimeSafe<double>(fx, frames, false);
        }
    }
    hostProcessLevel = kVstProcessLevelRealtime;
}

// The probes do count: C++ and C allocations and releases; one lock for a
// parameter change, and one for a program change with its 21 parameter changes.
TEST(RealtimeSafety, TheProbesCountWhatTheyWatch) {
    Counts before = countsNow();
    // Through volatile pointers, which the compiler may not elide.
    double* volatile cxx = new double(1);
    delete cxx;
    void* volatile c = std::malloc(16);
    std::free(c);
    Counts after = countsNow();
    EXPECT_GE(after.allocations - before.allocations, 2);
    EXPECT_GE(after.releases - before.releases, 2);

    Effect fx;
    long locks = lockAcquisitions;
    fx.set(kThreshold, 0.3f);
    EXPECT_EQ(lockAcquisitions - locks, 1);
    locks = lockAcquisitions;
    fx.program(3);
    EXPECT_EQ(lockAcquisitions - locks, 1);
}

}  // namespace

void os::lockAcquired() { lockAcquisitions.fetch_add(1, std::memory_order_relaxed); }
