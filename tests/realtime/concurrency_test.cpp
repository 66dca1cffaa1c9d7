// The effect's locks and threads as a host uses them: an audio thread runs
// 64-frame blocks without pause and automates parameters between them, while
// the user-interface thread automates, switches programs, changes the sample
// rate, the oversampling factor and the process level, and an editor thread opens
// the window (offscreen), idles it every few milliseconds, clicks its controls,
// and closes and reopens it. Under ThreadSanitizer this is the race test;
// everywhere it checks that the output stays finite and that nothing deadlocks.
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "aeffect.h"
#include "aeffguieditor.h"
#include "cframe.h"
#include "dice.h"
#include "plugin.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kRunTime = 2s;
// Far beyond any honest run, sanitizers included: only a deadlock gets here.
constexpr auto kWatchdog = 60s;

std::atomic<int32_t> hostProcessLevel{kVstProcessLevelRealtime};

intptr_t VST2_CALL host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterGetCurrentProcessLevel) return hostProcessLevel.load();
    return 0;
}

struct HostRun {
    AEffect* e;
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> changes{0};
    std::atomic<long> windows{0};
    std::atomic<long> nonFinite{0};
};

void audioThread(HostRun& run) {
    constexpr int32_t kFrames = 64;
    std::vector<float> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
    Dice dice{7};
    long n = 0;
    while (!run.stop.load()) {
        for (int32_t i = 0; i < kFrames; ++i) {
            const double t = static_cast<double>(n * kFrames + i);
            left[i] = static_cast<float>(0.8 * std::sin(0.05 * t) * std::sin(0.0003 * t));
            right[i] = static_cast<float>(0.6 * std::sin(0.071 * t));
        }
        float* in[] = {left.data(), right.data()};
        float* out[] = {outLeft.data(), outRight.data()};
        run.e->processReplacing(run.e, in, out, kFrames);
        for (int32_t i = 0; i < kFrames; ++i)
            if (!std::isfinite(outLeft[i]) || !std::isfinite(outRight[i])) run.nonFinite.fetch_add(1);
        // Hosts deliver automation on the audio thread too, between blocks.
        if (n % 4 == 0) run.e->setParameter(run.e, dice.below(kNumParameters), dice.unit());
        ++n;
        run.blocks.store(n);
    }
}

void userInterfaceThread(HostRun& run) {
    AEffect* e = run.e;
    Dice dice{11};
    const float rates[] = {44100, 48000, 96000, 22050, 192000};
    char text[kVstMaxProgNameLen + 1];
    long n = 0;
    while (!run.stop.load()) {
        switch (dice.below(6)) {
        case 0:
            e->setParameter(e, dice.below(kNumParameters), dice.unit());
            e->dispatcher(e, effGetParamDisplay, dice.below(kNumParameters), 0, text, 0);
            break;
        case 1:
            e->dispatcher(e, effSetProgram, 0, dice.below(kNumPrograms), nullptr, 0);
            e->dispatcher(e, effGetProgramName, 0, 0, text, 0);
            break;
        case 2:
            e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rates[dice.below(5)]);
            break;
        case 3:
            e->setParameter(e, kOversampling, dice.unit());
            break;
        case 4:
            // Offline rendering with Render8x: the audio thread re-applies the factor.
            e->setParameter(e, kRender8x, dice.unit());
            hostProcessLevel = dice.below(2) ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
            break;
        default:
            e->getParameter(e, dice.below(kNumParameters));
            break;
        }
        run.changes.store(++n);
        std::this_thread::sleep_for(std::chrono::microseconds(dice.below(300)));
    }
}

void editorThread(HostRun& run) {
    AEffect* e = run.e;
    auto* editor = dynamic_cast<AEffGUIEditor*>(static_cast<plugin*>(e->object)->getEditor());
    ASSERT_NE(editor, nullptr);
    // Inside the Filter knob, on the filter, attack-mode and meter-source levers, the
    // options arrow, the lowest option line and the language plate.
    const CPoint spots[] = {{99, 79}, {193, 82}, {194, 193}, {478, 193}, {8, 495}, {87, 495}, {627, 495}};
    Dice dice{17};
    long n = 0;
    while (!run.stop.load()) {
        // A null parent window: the editor draws offscreen, as in a host without a display.
        e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0);
        for (int i = 0; i < 25 && !run.stop.load(); ++i) {
            e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
            if (CFrame* frame = editor->getFrame()) {
                const CPoint at = spots[dice.below(7)];
                const int32_t button = dice.below(4) ? kLButton : kRButton;
                frame->onMouseDown(at, button);
                frame->onMouseMoved(CPoint(at.x, at.y - dice.below(20)), button);
                frame->onMouseUp(at, 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2 + dice.below(4)));
        }
        e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
        run.windows.store(++n);
    }
}

TEST(Concurrency, BlocksAndHostChangesRaceWithoutHarm) {
    HostRun run{(new plugin(host))->getAeffect()};
    AEffect* e = run.e;
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, 64, nullptr, 0);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);

    // The host's threads, each looping until told to stop.
    const std::vector<std::function<void(HostRun&)>> hostThreads = {audioThread, userInterfaceThread,
                                                                    editorThread};

    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(doneMutex);
        if (!doneSignal.wait_for(hold, kWatchdog, [&] { return done; })) {
            std::fprintf(stderr, "deadlock: the host's threads did not finish within %lld s\n",
                         static_cast<long long>(kWatchdog.count()));
            std::abort();
        }
    });

    std::vector<std::thread> threads;
    for (const auto& body : hostThreads) threads.emplace_back(body, std::ref(run));
    // At least kRunTime, then on until every thread has done its share: a sanitizer
    // or a busy machine slows them, and a short race proves little. The watchdog
    // still ends a run that never gets there.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kRunTime ||
           !(run.blocks.load() > 100 && run.changes.load() > 100 && run.windows.load() > 2))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    run.stop = true;
    for (std::thread& t : threads) t.join();
    {
        std::lock_guard<std::mutex> hold(doneMutex);
        done = true;
    }
    doneSignal.notify_one();
    watchdog.join();

    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    EXPECT_EQ(run.nonFinite.load(), 0);
    EXPECT_GT(run.blocks.load(), 100);
    EXPECT_GT(run.changes.load(), 100);
    EXPECT_GT(run.windows.load(), 2);
}

}  // namespace
