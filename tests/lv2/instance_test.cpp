// The LV2 instance: what run() takes from the control ports, the freewheeling
// port as the offline process level, activate, the output ports, and the
// descriptor's sample-rate check in the built library.
#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "lv2_plugin.h"
#include "noise.h"
#include "ports.h"
#include "ttl_text.h"

namespace {

// Counts the core's parameter notifications.
struct Changes : EffectCore::Listener {
    // Indices stay in call order and keep repeats, so a test can tell a second application of the
    // same parameter from the first.
    std::vector<int32_t> indices;
    void parameterChanged(int32_t index, float) override { indices.push_back(index); }
};

// One instance with every port connected, the controls at their defaults.
struct Instance {
    explicit Instance(double rate = 44100) : plugin(std::make_unique<PeltaLv2>(rate)) {
        // The array is indexed by port number, not parameter number, hence parameterPort(i). The
        // values come from the first factory program, turned into port units by ttl::portValue.
        for (int32_t i = 0; i < lv2port::kParameterPorts; ++i) controls[lv2port::parameterPort(i)] = ttl::portValue(i, kFactoryPrograms[0].values[i]);
        // Output ports such as latency, meter and clip share this array with the controls, so the
        // tests read the plug-in's answers from the same place they write its inputs.
        for (uint32_t port = lv2port::kFirstParameter; port < lv2port::kNumPorts; ++port)
            plugin->connect(port, &controls[port]);
        for (int c = 0; c < 2; ++c) {
            // The vectors get their final size before their data() is handed to connect(). A later
            // resize could move the storage and leave the ports pointing at freed memory.
            in[c].assign(kFrames, 0.0f);
            out[c].assign(kFrames, 0.0f);
        }
        plugin->connect(lv2port::kInLeft, in[0].data());
        plugin->connect(lv2port::kInRight, in[1].data());
        plugin->connect(lv2port::kOutLeft, out[0].data());
        plugin->connect(lv2port::kOutRight, out[1].data());
        plugin->effectCore().setListener(&changes);
        plugin->activate();
    }
    // Members are destroyed in reverse order, so changes goes before plugin. Clearing the listener
    // here keeps the core from holding a pointer to a dead object while it is torn down.
    ~Instance() { plugin->effectCore().setListener(nullptr); }

    float& control(int32_t parameter) { return controls[lv2port::parameterPort(parameter)]; }
    float& port(uint32_t index) { return controls[index]; }
    // The two channels get different frequencies, about 351 Hz and 218 Hz at 44100, so swapped or
    // merged channels would show. Repeated runs read the same 512 samples, so the phase starts
    // over with each block.
    void fillSignal(double amplitude) {
        for (uint32_t i = 0; i < kFrames; ++i) {
            in[0][i] = static_cast<float>(amplitude * std::sin(0.05 * i));
            in[1][i] = static_cast<float>(amplitude * std::sin(0.031 * i));
        }
    }
    const ParameterInfo& parameter(int32_t index) { return plugin->effectCore().parameter(index); }

    static constexpr uint32_t kFrames = 512;
    std::unique_ptr<PeltaLv2> plugin;
    float controls[lv2port::kNumPorts] = {};
    std::vector<float> in[2], out[2];
    Changes changes;
};

TEST(Lv2Instance, RunAppliesOnlyWhatChanged) {
    Instance lv2;
    // A block of zero frames still has to read the control ports, although there is no audio to
    // process.
    lv2.plugin->run(0);
    // Every port, and Attack and MidScoop again after Oversmpl and after Render8x.
    EXPECT_EQ(lv2.changes.indices.size(), 19u + 2 + 2) << "the first run applies every port";
    lv2.changes.indices.clear();
    lv2.plugin->run(Instance::kFrames);
    EXPECT_TRUE(lv2.changes.indices.empty()) << "nothing changed";

    lv2.control(kThreshold) = -20;
    lv2.plugin->run(Instance::kFrames);
    EXPECT_EQ(lv2.changes.indices, std::vector<int32_t>{kThreshold});
    EXPECT_EQ(lv2.parameter(kThreshold).value(), -20);
}

TEST(Lv2Instance, OutOfRangeValuesAreClampedAndNanIsIgnored) {
    Instance lv2;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int32_t parameter;
        float port;
        double value;  // what the core holds afterwards
    };
    // The order matters, because all cases share one instance: each NaN must leave the value of
    // the case before it, -40 for the threshold and 4.7 for the stereo mode.
    const Case cases[] = {
        {kThreshold, 30, 0}, {kThreshold, -inf, -40}, {kThreshold, std::nanf(""), -40},
        {kRatio, inf, 11},   {kAttack, -5, 1},        {kStereoMode, 9, 6},
        {kStereoMode, 4.7f, 4.7}, {kStereoMode, std::nanf(""), 4.7}, {kInput, -1, 0},
    };
    for (const Case& c : cases) {
        lv2.control(c.parameter) = c.port;
        lv2.plugin->run(Instance::kFrames);
        EXPECT_NEAR(lv2.parameter(c.parameter).value(), c.value, 1e-6) << c.parameter << " at " << c.port;
    }
    // The core keeps the fraction of 4.7, but the index drops it: 4, not the nearest step 5.
    EXPECT_EQ(lv2.parameter(kStereoMode).valueIndex(), 4);
}

TEST(Lv2Instance, FreewheelingIsTheOfflineLevelForRender8x) {
    Instance lv2;
    lv2.control(kOversampling) = 1;  // 2x
    lv2.control(kRender8x) = 1;
    lv2.plugin->run(Instance::kFrames);
    EXPECT_EQ(lv2.plugin->effectCore().engineState().channels[0].upsampler.factor, 2u);
    // Only the port changes here, with no new activate(), so the single run that follows has to
    // switch the factor itself.
    lv2.port(lv2port::kFreeWheeling) = 1;
    lv2.plugin->run(Instance::kFrames);
    EXPECT_EQ(lv2.plugin->effectCore().engineState().channels[0].upsampler.factor, 8u) << "from the first block";
    lv2.port(lv2port::kFreeWheeling) = 0;
    lv2.plugin->run(Instance::kFrames);
    EXPECT_EQ(lv2.plugin->effectCore().engineState().channels[0].upsampler.factor, 2u);
    lv2.control(kRender8x) = 0;
    lv2.port(lv2port::kFreeWheeling) = 1;
    lv2.plugin->run(Instance::kFrames);
    EXPECT_EQ(lv2.plugin->effectCore().engineState().channels[0].upsampler.factor, 2u) << "Render8x off";
}

TEST(Lv2Instance, OutputPortsShowLatencyMetersAndClips) {
    Instance lv2;
    lv2.control(kThreshold) = -40;
    lv2.fillSignal(0.9);
    // Twenty blocks are 10240 frames, about 0.23 s, which gives the detector and the meter time to
    // react before the ports are read.
    for (int i = 0; i < 20; ++i) lv2.plugin->run(Instance::kFrames);
    EXPECT_EQ(lv2.port(lv2port::kLatency), 2.0f);
    EXPECT_GT(lv2.port(lv2port::kMeterLevel), 0.0f);
    EXPECT_EQ(lv2.port(lv2port::kClip), 0.0f);
    // Far beyond full scale the curve runs out of range: a clip, held for 0.1 s.
    lv2.fillSignal(1000);
    lv2.plugin->run(Instance::kFrames);
    EXPECT_EQ(lv2.port(lv2port::kClip), 1.0f);
    // One block lasts about 12 ms, far less than the hold time, so the lamp must still be lit
    // after this silent one.
    lv2.fillSignal(0);
    lv2.plugin->run(Instance::kFrames);
    EXPECT_EQ(lv2.port(lv2port::kClip), 1.0f) << "held";
    // Once the detector has let go of the burst, the lamp goes out.
    int blocks = 0;
    // The limit of 400 blocks, about 4.6 s of silence, makes a lamp that stays lit fail the test
    // instead of hanging it.
    while (lv2.port(lv2port::kClip) != 0.0f && blocks < 400) {
        lv2.plugin->run(Instance::kFrames);
        ++blocks;
    }
    EXPECT_LT(blocks, 400);
}

// A host that never sets the controls leaves every port at 0, below many ranges.
TEST(Lv2Instance, EveryControlAtZeroGivesFiniteOutput) {
    Instance lv2;
    // The constructor has already activated the plug-in with the defaults, so the zeros reach it
    // as changes in the first run.
    for (float& value : lv2.controls) value = 0;
    lv2.fillSignal(0.9);
    for (int i = 0; i < 20; ++i) lv2.plugin->run(Instance::kFrames);
    for (int c = 0; c < 2; ++c)
        for (const float sample : lv2.out[c]) ASSERT_TRUE(std::isfinite(sample));
    // Silence would pass the finite check too, so this makes sure that some signal came through.
    EXPECT_NE(lv2.out[0], std::vector<float>(Instance::kFrames, 0.0f));
}

// Some hosts read the latency after activate() and before the first block.
TEST(Lv2Instance, LatencyIsReportedBeforeTheFirstRun) {
    // Instance would connect every port and activate at once, so the bare plug-in is used to look
    // at each step on its own. No other port is connected when activate() is called.
    PeltaLv2 plugin(44100);
    float latency = 0;
    plugin.connect(lv2port::kLatency, &latency);
    EXPECT_EQ(latency, 2.0f) << "once connected";
    latency = 0;  // a host that clears its port buffers after connecting them
    plugin.activate();
    EXPECT_EQ(latency, 2.0f) << "at activate";
}

TEST(Lv2Instance, ActivateSoundsLikeAFreshInstance) {
    // To the resamplers' noise, which runs on.
    Instance lv2;
    lv2.fillSignal(0.9);
    for (int i = 0; i < 20; ++i) lv2.plugin->run(Instance::kFrames);
    Instance fresh;
    // The loud blocks before this leave the detector and filters charged. Both instances then get
    // the same quieter signal, so anything activate() failed to reset would show as a difference.
    lv2.plugin->activate();
    lv2.fillSignal(0.3);
    fresh.fillSignal(0.3);
    lv2.plugin->run(Instance::kFrames);
    fresh.plugin->run(Instance::kFrames);
    for (uint32_t i = 0; i < Instance::kFrames; ++i) ASSERT_NEAR(lv2.out[0][i], fresh.out[0][i], 1e-5) << i;
}

TEST(Lv2Instance, InPlaceEqualsSeparateBuffers) {
    // The same noise seeds for both.
    const int32_t seeds = noiseSeedCounterValue();
    Instance separate;
    // The counter goes back to its value from before the first instance was built. The outputs are
    // compared for exact equality, so different noise would fail the test.
    setNoiseSeedCounterForTest(seeds);
    Instance inPlace;
    separate.fillSignal(0.5);
    inPlace.fillSignal(0.5);
    // The output ports now point at the input buffers, so run() overwrites its own input and the
    // result is read from in, not out.
    inPlace.plugin->connect(lv2port::kOutLeft, inPlace.in[0].data());
    inPlace.plugin->connect(lv2port::kOutRight, inPlace.in[1].data());
    separate.plugin->run(Instance::kFrames);
    inPlace.plugin->run(Instance::kFrames);
    EXPECT_EQ(separate.out[0], inPlace.in[0]);
    EXPECT_EQ(separate.out[1], inPlace.in[1]);
}

TEST(Lv2Library, InstantiateRefusesRatesOutsideTheRange) {
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols out of the lookup for libraries loaded later.
    void* library = dlopen(PELTA_LV2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Entry = const LV2_Descriptor* (*)(uint32_t);
    const auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2_descriptor"));
    ASSERT_NE(entry, nullptr);
    const LV2_Descriptor* descriptor = entry(0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(descriptor->URI, lv2port::kPluginUri);
    // Hosts count the index up until they get null, so an entry after the only plug-in would be
    // taken for a second one.
    EXPECT_EQ(entry(1), nullptr);
    // NaN needs its own case because every ordered comparison with it is false: a check written as
    // "below the minimum or above the maximum" would let it through.
    for (const double rate : {999.0, 768001.0, 0.0, -44100.0, std::nan("")})
        EXPECT_EQ(descriptor->instantiate(descriptor, rate, "", nullptr), nullptr) << rate;
    // Both limits belong to the range. Each handle is cleaned up before the library that holds its
    // code is unloaded.
    for (const double rate : {1000.0, 768000.0}) {
        LV2_Handle handle = descriptor->instantiate(descriptor, rate, "", nullptr);
        ASSERT_NE(handle, nullptr) << rate;
        descriptor->cleanup(handle);
    }
    dlclose(library);
}

}  // namespace
