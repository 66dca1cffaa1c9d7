// Each format's audio path as a hostile host drives it: in every block a random
// set of parameters changes, the discrete ones (Oversmpl, Render8x, St.mode, the
// program change among them) as often as the others, at random offsets within
// the block, and the offline state flips. Everything the host calls on its audio
// thread is counted on that thread: after a warm-up, no block may make a heap
// call or a system call, or take a mutex more than once.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "aeffect.h"
#include "allocation_counter.h"
#include "clap_plugin.h"
#include "effect.h"
#include "host_objects.h"
#include "lv2_plugin.h"
#include "parameters.h"
#include "plugin.h"

namespace {

constexpr int32_t kFrames = 256;
constexpr int kWarmUpBlocks = 16;
constexpr int kCountedBlocks = 400;

struct Cost {
    long heapCalls = 0, systemCalls = 0, locks = 0, mostLocksInABlock = 0, blocks = 0;
};

// The stereo input of block `n`: loud enough to drive the compressor and the limiter.
struct Signal {
    std::vector<float> left = std::vector<float>(kFrames), right = std::vector<float>(kFrames);
    void fill(int n) {
        for (int32_t i = 0; i < kFrames; ++i) {
            const double t = static_cast<double>(n * kFrames + i);
            left[static_cast<size_t>(i)] = static_cast<float>(0.9 * std::sin(0.031 * t) * std::sin(0.0007 * t));
            right[static_cast<size_t>(i)] = static_cast<float>(0.8 * std::sin(0.023 * t + 1));
        }
    }
};

// A host for one format: prepare() sets up block `n` on the host's side (no
// count), audioThreadCalls() makes every call the host makes on its audio thread
// for that block.
template <typename Host>
Cost measure(Host& host) {
    std::mt19937 random(20270104);
    Cost cost;
    for (int n = 0; n < kWarmUpBlocks + kCountedBlocks; ++n) {
        host.prepare(n, random);
        const bool counted = n >= kWarmUpBlocks;
        if (counted) openThreadCount();
        host.audioThreadCalls();
        if (!counted) continue;
        const ThreadCounts c = closeThreadCount();
        cost.heapCalls += c.heapCalls;
        cost.systemCalls += c.systemCalls;
        cost.locks += c.locks;
        cost.mostLocksInABlock = std::max(cost.mostLocksInABlock, c.locks);
        ++cost.blocks;
    }
    return cost;
}

void expectRealtimeSafe(const char* format, const Cost& cost) {
    std::printf("%s: %ld blocks, %ld heap calls, %ld system calls, %ld locks (at most %ld in a block)\n", format,
                cost.blocks, cost.heapCalls, cost.systemCalls, cost.locks, cost.mostLocksInABlock);
    EXPECT_EQ(cost.blocks, kCountedBlocks);
    EXPECT_EQ(cost.heapCalls, 0) << format;
    EXPECT_EQ(cost.systemCalls, 0) << format;
    EXPECT_LE(cost.mostLocksInABlock, 1) << format;
}

bool chosen(std::mt19937& random, double probability) {
    return std::uniform_real_distribution<double>(0, 1)(random) < probability;
}

float anyValue(std::mt19937& random) { return std::uniform_real_distribution<float>(0, 1)(random); }

class RealtimeHost : public ::testing::Test {
protected:
    void SetUp() override {
        const char* why = nullptr;
        ASSERT_TRUE(threadCountingAvailable(&why)) << "no system-call trap on this machine: " << why;
    }
};

// VST2: the host sets parameters from its audio thread between blocks (Ardour
// does) and answers the process level, which is how the plug-in learns offline.
int32_t vst2ProcessLevel = kVstProcessLevelRealtime;

intptr_t VST2_CALL vst2Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterGetCurrentProcessLevel) return vst2ProcessLevel;
    return 0;
}

struct Vst2Host {
    AEffect* e = (new plugin(vst2Host))->getAeffect();
    Signal signal;
    std::vector<std::pair<int32_t, float>> changes;

    Vst2Host() {
        changes.reserve(kNumParameters);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        e->dispatcher(e, effSetBlockSize, 0, kFrames, nullptr, 0);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
    }
    ~Vst2Host() {
        vst2ProcessLevel = kVstProcessLevelRealtime;
        e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    }
    void prepare(int n, std::mt19937& random) {
        signal.fill(n);
        changes.clear();
        for (int32_t i = 0; i < kNumParameters; ++i)
            if (chosen(random, 0.3)) changes.emplace_back(i, anyValue(random));
        if (chosen(random, 0.25))
            vst2ProcessLevel =
                vst2ProcessLevel == kVstProcessLevelOffline ? kVstProcessLevelRealtime : kVstProcessLevelOffline;
    }
    void audioThreadCalls() {
        for (const auto& [index, value] : changes) e->setParameter(e, index, value);
        float* in[] = {signal.left.data(), signal.right.data()};
        e->processReplacing(e, in, in, kFrames);
    }
};

// The counts do see what they watch, on the counting thread only.
TEST_F(RealtimeHost, CountsSeeHeapCallsLocksAndSystemCalls) {
    std::mutex mutex;
    openThreadCount();
    double* volatile cxx = new double(1);
    delete cxx;
    { std::lock_guard<std::mutex> hold(mutex); }
    const long pid = syscall(SYS_getpid);
    const ThreadCounts c = closeThreadCount();
    EXPECT_EQ(pid, getpid());
    EXPECT_GE(c.heapCalls, 2);
    EXPECT_EQ(c.locks, 1);
    EXPECT_EQ(c.systemCalls, 1);

    openThreadCount();
    std::thread([&] {
        std::lock_guard<std::mutex> hold(mutex);
        delete new double(2);
    }).join();
    // Creating and joining a thread calls the system and the heap here; only the
    // other thread's lock and allocation go uncounted.
    EXPECT_EQ(closeThreadCount().locks, 0);
}

TEST_F(RealtimeHost, Vst2) {
    Vst2Host host;
    expectRealtimeSafe("VST2", measure(host));
}

// VST3: every change arrives in process(), one to three points per parameter at
// random offsets, and the process mode flips.
struct Vst3Host {
    struct Released {
        void operator()(pelta3::Effect* effect) const { effect->release(); }
    };
    std::unique_ptr<pelta3::Effect, Released> effect{new pelta3::Effect};
    vst3::ParameterChanges changes;
    Signal signal;
    vst3::int32 mode = vst3::kRealtime;

    Vst3Host() {
        changes.reserve(pelta3::kParameterCount);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kFrames, 48000};
        effect->initialize(nullptr);
        effect->setupProcessing(&setup);
        effect->setActive(1);
        effect->setProcessing(1);
    }
    ~Vst3Host() {
        effect->setProcessing(0);
        effect->setActive(0);
        effect->terminate();
    }
    void prepare(int n, std::mt19937& random) {
        signal.fill(n);
        changes.clear();
        for (int32_t number = 0; number < pelta3::kParameterCount; ++number) {
            const bool program = number == pelta3::kNumRealParameters;
            if (!chosen(random, program ? 0.05 : 0.3)) continue;
            std::vector<std::pair<vst3::int32, vst3::ParamValue>> points;
            int32_t offset = 0;
            for (int p = std::uniform_int_distribution<int>(1, 3)(random); p > 0 && offset < kFrames; --p) {
                offset = std::uniform_int_distribution<int32_t>(offset, kFrames - 1)(random);
                points.emplace_back(offset++, anyValue(random));
            }
            changes.append(vst3::ParameterQueue(
                program ? pelta3::kProgramParamId : static_cast<vst3::ParamID>(number), std::move(points)));
        }
        if (chosen(random, 0.25)) mode = mode == vst3::kOffline ? vst3::kRealtime : vst3::kOffline;
    }
    void audioThreadCalls() {
        float* in[] = {signal.left.data(), signal.right.data()};
        vst3::processStereo(*effect, in, in, kFrames, mode, &changes);
    }
};

TEST_F(RealtimeHost, Vst3) {
    Vst3Host host;
    expectRealtimeSafe("VST3", measure(host));
}

// LV2: the control ports change between runs, to any value in their range, and
// the freewheeling port flips.
struct Lv2Host {
    PeltaLv2 instance{48000};
    Signal signal;
    float controls[lv2port::kNumPorts] = {};

    Lv2Host() {
        for (int32_t i = 0; i < lv2port::kParameterPorts; ++i)
            controls[lv2port::parameterPort(i)] =
                static_cast<float>(plainForNormalized(kParameterDefinitions[i], 0.5f));
        controls[lv2port::kMeterShowsGain] = 1;
        for (uint32_t port = lv2port::kFirstParameter; port < lv2port::kNumPorts; ++port)
            instance.connect(port, &controls[port]);
        instance.connect(lv2port::kInLeft, signal.left.data());
        instance.connect(lv2port::kInRight, signal.right.data());
        instance.connect(lv2port::kOutLeft, signal.left.data());
        instance.connect(lv2port::kOutRight, signal.right.data());
        instance.activate();
    }
    void prepare(int n, std::mt19937& random) {
        signal.fill(n);
        for (int32_t i = 0; i < lv2port::kParameterPorts; ++i)
            if (chosen(random, 0.3))
                controls[lv2port::parameterPort(i)] =
                    static_cast<float>(plainForNormalized(kParameterDefinitions[i], anyValue(random)));
        if (chosen(random, 0.25)) controls[lv2port::kFreeWheeling] = controls[lv2port::kFreeWheeling] > 0.5f ? 0 : 1;
        if (chosen(random, 0.1)) controls[lv2port::kMeterShowsGain] = controls[lv2port::kMeterShowsGain] > 0.5f ? 0 : 1;
    }
    void audioThreadCalls() { instance.run(kFrames); }
};

TEST_F(RealtimeHost, Lv2) {
    Lv2Host host;
    expectRealtimeSafe("LV2", measure(host));
}

// CLAP: every change arrives as events of process(), one to three per parameter
// (the program change among them) at random frames, sorted by time as hosts
// send them, with values anywhere in the parameter's range and a little past
// it; the host switches the render mode between blocks, on its main thread.
struct ClapHost {
    static const void* CLAP_ABI noExtension(const clap::host*, const char*) { return nullptr; }
    static void CLAP_ABI request(const clap::host*) {}
    static uint32_t CLAP_ABI count(const clap::input_events* list) {
        return static_cast<uint32_t>(static_cast<ClapHost*>(list->ctx)->events.size());
    }
    static const clap::event_header* CLAP_ABI get(const clap::input_events* list, uint32_t index) {
        return &static_cast<ClapHost*>(list->ctx)->events[index].header;
    }
    static bool CLAP_ABI push(const clap::output_events*, const clap::event_header*) { return true; }

    clap::host host{clap::VERSION_DECLARED, this, "realtime test", "", "", "1", noExtension, request, request,
                    request};
    std::unique_ptr<pelta_clap::Plugin> plugin = std::make_unique<pelta_clap::Plugin>(&host);
    const clap::plugin* object = plugin->object();
    const clap::plugin_render* render =
        static_cast<const clap::plugin_render*>(object->get_extension(object, clap::EXT_RENDER));
    Signal signal;
    std::vector<clap::event_param_value> events;
    clap::input_events in{this, count, get};
    clap::output_events out{this, push};
    bool offline = false;

    ClapHost() {
        events.reserve(3 * pelta_clap::kParamCount);
        object->init(object);
        object->activate(object, 48000, 1, kFrames);
        object->start_processing(object);
    }
    ~ClapHost() {
        object->stop_processing(object);
        object->deactivate(object);
    }
    void prepare(int n, std::mt19937& random) {
        signal.fill(n);
        events.clear();
        for (uint32_t number = 0; number < pelta_clap::kParamCount; ++number) {
            const bool program = number == static_cast<uint32_t>(kNumRealParameters);
            if (!chosen(random, program ? 0.05 : 0.3)) continue;
            clap::param_info info{};
            static_cast<const clap::plugin_params*>(object->get_extension(object, clap::EXT_PARAMS))
                ->get_info(object, number, &info);
            const double span = info.max_value - info.min_value;
            for (int p = std::uniform_int_distribution<int>(1, 3)(random); p > 0; --p) {
                clap::event_param_value e{};
                e.header = {sizeof e, std::uniform_int_distribution<uint32_t>(0, kFrames - 1)(random),
                            clap::CORE_EVENT_SPACE_ID, clap::EVENT_PARAM_VALUE, 0};
                e.param_id = info.id;
                e.note_id = -1;
                e.port_index = -1;
                e.channel = -1;
                e.key = -1;
                e.value = info.min_value + span * std::uniform_real_distribution<double>(-0.05, 1.05)(random);
                events.push_back(e);
            }
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.header.time < b.header.time; });
        if (chosen(random, 0.25)) {
            offline = !offline;
            render->set(object, offline ? clap::RENDER_OFFLINE : clap::RENDER_REALTIME);
        }
    }
    void audioThreadCalls() {
        float* channels[] = {signal.left.data(), signal.right.data()};
        clap::audio_buffer buffer{channels, nullptr, 2, 0, 0};
        clap::process p{-1, kFrames, nullptr, &buffer, &buffer, 1, 1, &in, &out};
        object->process(object, &p);
    }
};

TEST_F(RealtimeHost, Clap) {
    ClapHost host;
    expectRealtimeSafe("CLAP", measure(host));
}

}  // namespace
