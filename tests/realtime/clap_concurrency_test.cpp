// The CLAP instance's threads as a host uses them: the audio thread runs blocks
// with parameter and program events without pause, while the main thread saves
// and loads the state, reads values and their texts, switches the render mode,
// and works the editor (offscreen), whose gestures go out through the queue the
// blocks empty. Under ThreadSanitizer this is the race test for CLAP.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cframe.h"
#include "clap_plugin.h"
#include "dice.h"

namespace {

using namespace std::chrono_literals;

// Answers null to every query, so the plug-in has to run on a host that offers no extensions.
const void* CLAP_ABI noExtension(const clap::host*, const char*) { return nullptr; }
// Serves as all three request callbacks of the host. A request is dropped, so nothing here calls
// the plug-in back on its behalf.
void CLAP_ABI request(const clap::host*) {}

// State shared by the two threads. The events list has no lock because only the audio thread
// touches it once the threads run: it fills the list between blocks, and size and get read it from
// inside process. Whatever crosses threads is atomic.
struct ClapRun {
    std::vector<clap::event_param_value> events;
    std::atomic<long> pushed{0};
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, mainSteps{0}, nonFinite{0};

    static uint32_t CLAP_ABI size(const clap::input_events* list) {
        return static_cast<uint32_t>(static_cast<ClapRun*>(list->ctx)->events.size());
    }
    static const clap::event_header* CLAP_ABI get(const clap::input_events* list, uint32_t index) {
        // Points into the vector, so the list must not change until process returns.
        return &static_cast<ClapRun*>(list->ctx)->events[index].header;
    }
    static bool CLAP_ABI push(const clap::output_events* list, const clap::event_header*) {
        // Only counts the event. Returning true tells the plug-in that it was taken.
        static_cast<ClapRun*>(list->ctx)->pushed.fetch_add(1);
        return true;
    }
};

void audioThread(const clap::plugin* p, ClapRun& run) {
    constexpr uint32_t kFrames = 64;
    std::vector<float> left(kFrames), right(kFrames);
    clap::input_events in{&run, ClapRun::size, ClapRun::get};
    clap::output_events out{&run, ClapRun::push};
    Dice dice{7};
    long n = 0;
    while (!run.stop.load()) {
        for (uint32_t i = 0; i < kFrames; ++i) {
            // The phase runs on across blocks: frame 5 of block 2 is t = 133. The input is
            // computed anew each time because processing in place overwrites it.
            const double t = static_cast<double>(n * kFrames + i);
            left[i] = static_cast<float>(0.8 * std::sin(0.05 * t));
            right[i] = static_cast<float>(0.6 * std::sin(0.071 * t));
        }
        run.events.clear();
        // Blocks 0, 3, 6 and so on carry one event, the others an empty list.
        if (n % 3 == 0) {
            clap::event_param_value e{};
            // The time is a frame offset within this block, so it has to stay below kFrames.
            e.header = {sizeof e, static_cast<uint32_t>(dice.below(kFrames)), clap::CORE_EVENT_SPACE_ID,
                        clap::EVENT_PARAM_VALUE, 0};
            const bool program = dice.below(10) == 0;
            e.param_id = program ? pelta_clap::kProgramParamId : static_cast<clap::id>(dice.below(kNumRealParameters));
            // Values are plain, not normalised: a program index, or a small step above the
            // parameter's minimum. The table is indexed by id only when the event is no program
            // change.
            e.value = program ? dice.below(kNumPrograms) : kParameterDefinitions[e.param_id].min + dice.below(3);
            run.events.push_back(e);
        }
        float* channels[] = {left.data(), right.data()};
        clap::audio_buffer buffer{channels, nullptr, 2, 0, 0};
        // The same buffer is input and output, and the null transport means a free-running host.
        clap::process block{n * kFrames, kFrames, nullptr, &buffer, &buffer, 1, 1, &in, &out};
        p->process(p, &block);
        // The buffers now hold the output. A frame counts once even if both channels are bad.
        for (uint32_t i = 0; i < kFrames; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) run.nonFinite.fetch_add(1);
        run.blocks.store(++n);
    }
}

// A memory stream for one save and the load after it: writing appends, while reading starts at the
// front and keeps its own position.
struct Bytes {
    std::vector<uint8_t> data;
    size_t at = 0;
    static int64_t CLAP_ABI write(const clap::ostream* s, const void* buffer, uint64_t size) {
        auto& self = *static_cast<Bytes*>(s->ctx);
        self.data.insert(self.data.end(), static_cast<const uint8_t*>(buffer),
                         static_cast<const uint8_t*>(buffer) + size);
        return static_cast<int64_t>(size);
    }
    static int64_t CLAP_ABI read(const clap::istream* s, void* buffer, uint64_t size) {
        auto& self = *static_cast<Bytes*>(s->ctx);
        // A short read is normal: with 10 bytes stored and 8 read, a request for 16 gives 2, and
        // the next gives 0, the end of the stream.
        const size_t n = std::min<size_t>(static_cast<size_t>(size), self.data.size() - self.at);
        if (n > 0) std::copy_n(self.data.data() + self.at, n, static_cast<uint8_t*>(buffer));
        self.at += n;
        return static_cast<int64_t>(n);
    }
};

// Plays the host's main thread. The test's own thread only waits meanwhile, so main-thread calls
// never overlap each other.
void mainThread(pelta_clap::Plugin& plugin, ClapRun& run) {
    const clap::plugin* p = plugin.object();
    const auto* params = static_cast<const clap::plugin_params*>(p->get_extension(p, clap::EXT_PARAMS));
    const auto* state = static_cast<const clap::plugin_state*>(p->get_extension(p, clap::EXT_STATE));
    const auto* render = static_cast<const clap::plugin_render*>(p->get_extension(p, clap::EXT_RENDER));
    // Inside the Filter knob, on the levers, the options arrow and the lowest option line.
    const CPoint spots[] = {{99, 79}, {193, 82}, {194, 193}, {478, 193}, {8, 495}, {87, 495}};
    Dice dice{11};
    long n = 0;
    PeltaGUI& editor = plugin.editor();
    editor.open(nullptr);
    while (!run.stop.load()) {
        switch (dice.below(5)) {
        case 0: {
            Bytes saved;
            clap::ostream out{&saved, Bytes::write};
            clap::istream in{&saved, Bytes::read};
            // Loads back what was just saved, so a load replaces the state while blocks and their
            // events are changing it.
            if (state->save(p, &out)) state->load(p, &in);
            break;
        }
        case 1: {
            double value = 0;
            char text[64];
            const clap::id id = static_cast<clap::id>(dice.below(kNumRealParameters));
            if (params->get_value(p, id, &value)) params->value_to_text(p, id, value, text, sizeof text);
            break;
        }
        case 2:
            render->set(p, dice.below(2) ? clap::RENDER_OFFLINE : clap::RENDER_REALTIME);
            break;
        // Takes every draw that is not 0, 1 or 2, which gives the editor a larger share than the
        // other actions.
        default:
            if (CFrame* frame = editor.getFrame()) {
                const CPoint at = spots[dice.below(6)];
                frame->onMouseDown(at, kLButton);
                // Drags upwards from the pressed spot: from (99, 79), a draw of 5 moves to (99,
                // 74). The release is back at the start, with no button held.
                frame->onMouseMoved(CPoint(at.x, at.y - dice.below(20)), kLButton);
                frame->onMouseUp(at, 0);
            }
            editor.idle();
            break;
        }
        run.mainSteps.store(++n);
        // A random pause shifts the calls against the blocks, so that they meet at varying points.
        std::this_thread::sleep_for(std::chrono::microseconds(dice.below(300)));
    }
    editor.close();
}

TEST(ClapConcurrency, BlocksAndMainThreadCallsRaceWithoutHarm) {
    // Declared before the plug-in, which holds its address, and so destroyed after it.
    clap::host host{clap::VERSION_DECLARED, nullptr, "race test", "", "", "1", noExtension, request, request, request};
    pelta_clap::Plugin plugin(&host);
    const clap::plugin* p = plugin.object();
    ASSERT_TRUE(p->init(p));
    // The largest block announced, 64 frames, has to cover kFrames in the audio thread.
    ASSERT_TRUE(p->activate(p, 44100, 1, 64));
    ASSERT_TRUE(p->start_processing(p));
    ClapRun run;
    // Room set aside up front keeps the audio thread's push_back from allocating, as a block has
    // one event at most.
    run.events.reserve(4);
    std::thread audio(audioThread, p, std::ref(run));
    std::thread main(mainThread, std::ref(plugin), std::ref(run));
    // At least two seconds, then on until both threads have done their share (a
    // sanitizer or a busy machine slows them), for a minute at most.
    const auto start = std::chrono::steady_clock::now();
    // Elapsed time is cut to whole seconds. Running out the minute is no failure by itself; the
    // expectations at the end decide.
    for (auto ran = 0s; ran < 60s; ran = std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::steady_clock::now() - start)) {
        if (ran >= 2s && run.blocks.load() > 100 && run.mainSteps.load() > 100 && run.pushed.load() > 0) break;
        std::this_thread::sleep_for(10ms);
    }
    // Each loop checks the flag only at its top and so finishes its current step. Both joins come
    // before processing stops, so that no block or editor call is still running during
    // deactivation.
    run.stop = true;
    audio.join();
    main.join();
    p->stop_processing(p);
    p->deactivate(p);
    EXPECT_EQ(run.nonFinite.load(), 0);
    // The same thresholds as in the waiting loop, so a run that reached the time limit without
    // enough work fails here.
    EXPECT_GT(run.blocks.load(), 100);
    EXPECT_GT(run.mainSteps.load(), 100);
    EXPECT_GT(run.pushed.load(), 0);
}

}  // namespace
