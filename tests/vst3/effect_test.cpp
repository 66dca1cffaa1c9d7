// The VST3 effect object driven as hosts drive it: the saved state and its
// refusals, parameter queues applied at their sample offsets, the program list,
// the host's normalized values, and calls in any order with any arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "effect.h"
#include "host_objects.h"
#include "noise.h"
#include "parameters.h"
#include "state_format.h"

namespace {

using namespace vst3;
using pelta3::Effect;

// EffectPtr gives its reference back through release() instead of calling delete, so the object's
// own reference count decides when it is destroyed.
struct Released {
    void operator()(Effect* effect) const { effect->release(); }
};
using EffectPtr = std::unique_ptr<Effect, Released>;

// Takes the effect through the order a VST3 host uses before its first block: initialize,
// setupProcessing, setActive, setProcessing. The setup allows blocks of up to 512 frames, and the
// tests that process audio through an effect made here stay at 256 or below.
EffectPtr makeEffect() {
    EffectPtr effect(new Effect);
    effect->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 512, 48000};
    effect->setupProcessing(&setup);
    effect->setActive(1);
    effect->setProcessing(1);
    return effect;
}

// A block of a fixed test signal through process(), with optional changes.
std::vector<float> processBlock(Effect& effect, int32 frames, IParameterChanges* changes = nullptr,
                                int32 mode = kRealtime, int32 start = 0) {
    // The result holds the whole left channel and then the whole right one, 2 * frames values in
    // all. Callers that join blocks must split it at `frames` first.
    std::vector<float> left(static_cast<size_t>(frames)), right(left.size());
    // `start` shifts the phase of both sines, so a block made with start 100 continues the signal
    // exactly where a block of 100 frames from 0 ended.
    for (int32 i = 0; i < frames; ++i) {
        left[static_cast<size_t>(i)] = 0.8f * std::sin(0.05f * static_cast<float>(start + i));
        right[static_cast<size_t>(i)] = 0.5f * std::sin(0.031f * static_cast<float>(start + i));
    }
    // The same pointers serve as input and output, so each block also exercises processing in
    // place.
    float* channels[2] = {left.data(), right.data()};
    EXPECT_EQ(processStereo(effect, channels, channels, frames, mode, changes), kResultOk);
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The tests use these bytes as an equality check for the whole effect: two effects count as equal
// only if their saved states match byte for byte.
std::vector<uint8_t> stateOf(Effect& effect) {
    MemoryStream stream;
    EXPECT_EQ(effect.getState(&stream), kResultOk);
    return stream.bytes;
}

TEST(Vst3State, RoundTripKeepsValuesProgramsAndNames) {
    EffectPtr source = makeEffect();
    // Program n is chosen with n / 15. The name and threshold set next belong to program 5,
    // because it is the current program at that point.
    source->setParamNormalized(pelta3::kProgramParamId, 5.0 / 15);  // "DRUM BUSS"
    source->effectCore().setProgramName("my drums");
    source->setParamNormalized(kThreshold, 0.25);
    source->setParamNormalized(pelta3::kProgramParamId, 2.0 / 15);  // leaves 5 edited
    source->setParamNormalized(kStereoMode, 5.0 / 6);             // "M/S"

    // Hosts write after a header of their own and read from a sub-stream.
    MemoryStream saved;
    // The 48 filler bytes stand before the state, and the stream position is moved past them. The
    // size check below then shows that getState writes from the current position and adds exactly
    // kStateBytes.
    saved.bytes.assign(48, 0xAA);
    saved.position = 48;
    ASSERT_EQ(source->getState(&saved), kResultOk);
    EXPECT_EQ(saved.bytes.size(), 48 + pelta3::kStateBytes);

    MemoryStream load;
    load.bytes.assign(saved.bytes.begin() + 48, saved.bytes.end());
    load.longestRead = 7;
    EffectPtr copy = makeEffect();
    ASSERT_EQ(copy->setState(&load), kResultOk);
    EXPECT_EQ(stateOf(*copy), stateOf(*source));

    char name[32];
    EXPECT_EQ(copy->effectCore().currentProgram(), 2);
    copy->effectCore().programNameIndexed(5, name);
    EXPECT_STREQ(name, "my drums");
    EXPECT_EQ(copy->effectCore().parameter(kStereoMode).valueIndex(), 5);
    // Program 5 was not the current one when the state was saved. Going back to it and finding the
    // threshold at 0.25 shows that edits to the other programs travel in the state too, and not
    // just the live values.
    copy->setParamNormalized(pelta3::kProgramParamId, 5.0 / 15);
    EXPECT_FLOAT_EQ(copy->effectCore().getParameter(kThreshold), 0.25f);
}

TEST(Vst3State, BadStreamsAreRefusedWithoutChangingAnything) {
    EffectPtr effect = makeEffect();
    effect->setParamNormalized(kRatio, 0.7);
    const std::vector<uint8_t> good = stateOf(*effect);
    // Overwrites bytes of a valid state in place and keeps its length, so each patched case
    // differs from a good stream in one field only. `at` plus the size of `with` must stay within
    // the state.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<long>(at));
        return bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<uint8_t> nanBytes(4);
    std::memcpy(nanBytes.data(), &nan, 4);
    // The offsets follow the layout: magic at 0, version at 4, length at 8, current program at 12,
    // then live values of four bytes each from 16, so value 3 sits at 16 + 4 * 3 = 28. Numbers are
    // little-endian: {16, 0, 0, 0} is program 16, one past the last valid index of 15, and {0, 0,
    // 0, 0x40} is the float 2.0, above the normalized range. The first three cases are cut short:
    // nothing at all, 11 bytes, and one byte missing at the end.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 11),
        std::vector<uint8_t>(good.begin(), good.end() - 1),
        patched(0, {'X'}),             // magic
        patched(4, {2, 0, 0, 0}),      // a newer version
        patched(8, {0, 0, 0, 0}),      // length
        patched(12, {16, 0, 0, 0}),    // current program
        patched(16 + 4 * 3, nanBytes),  // a live value
        patched(good.size() - 4, {0, 0, 0, 0x40}),  // a stored value of 2
    };
    // A fresh effect takes each of them, then the edited one checks nothing moved.
    EffectPtr other = makeEffect();
    // The ratio is 0.1 here but 0.7 in the streams, so a refused state that was applied even in
    // part could show up as a difference from `before`.
    other->setParamNormalized(kRatio, 0.1);
    const std::vector<uint8_t> before = stateOf(*other);
    for (size_t i = 0; i < bad.size(); ++i) {
        MemoryStream stream;
        stream.bytes = bad[i];
        EXPECT_EQ(other->setState(&stream), kResultFalse) << "case " << i;
        // The first attempt may have read part of the stream. Rewinding gives setComponentState
        // the same bytes from the start, so it refuses them for their content and not because the
        // stream ran out.
        stream.position = 0;
        EXPECT_EQ(other->setComponentState(&stream), kResultFalse) << "case " << i;
        EXPECT_EQ(stateOf(*other), before) << "case " << i;
    }
    EXPECT_EQ(other->setState(nullptr), kInvalidArgument);
}

TEST(Vst3State, ControllerCallsAgreeWithTheComponentState) {
    EffectPtr effect = makeEffect();
    effect->setParamNormalized(kMakeup, 0.9);
    MemoryStream controller;
    // Everything is kept in the component's state, so the controller's own state is empty: saving
    // it succeeds without writing a byte, and loading that empty stream succeeds as well.
    EXPECT_EQ(effect->getControllerState(&controller), kResultOk);
    EXPECT_TRUE(controller.bytes.empty());
    EXPECT_EQ(effect->setControllerState(&controller), kResultOk);

    EffectPtr other = makeEffect();
    MemoryStream component;
    component.bytes = stateOf(*effect);
    ASSERT_EQ(other->setComponentState(&component), kResultOk);
    EXPECT_EQ(stateOf(*other), component.bytes);
    EXPECT_DOUBLE_EQ(other->getParamNormalized(kMakeup), effect->getParamNormalized(kMakeup));
}

TEST(Vst3Process, ChangesApplyAtTheirSampleOffsets) {
    // One queue point at 100 and one at 200 in a 256-frame block sound like the
    // block cut at those frames with the values set in between.
    // Each instance's dither noise starts from the same seeds.
    setNoiseSeedCounterForTest(0);
    EffectPtr queued = makeEffect();
    // The counter is set back before each effect is built, not once for both, since building the
    // first one may move it on. The exact comparison at the end depends on equal noise.
    setNoiseSeedCounterForTest(0);
    EffectPtr split = makeEffect();
    ParameterChanges changes;
    changes.append(ParameterQueue(kThreshold, {{100, 0.2}}));
    // With the step positions at n / 6, 3.0 / 6 selects entry 3, which the last check of this test
    // reads back.
    changes.append(ParameterQueue(kStereoMode, {{200, 3.0 / 6}}));
    const std::vector<float> whole = processBlock(*queued, 256, &changes);

    std::vector<float> left, right;
    // Each part comes back as left then right, so the channels are gathered separately. Inserting
    // the parts whole would interleave them by block, while `whole` has 256 left values followed
    // by 256 right ones.
    const auto append = [&](std::vector<float> part, int32 frames) {
        left.insert(left.end(), part.begin(), part.begin() + frames);
        right.insert(right.end(), part.begin() + frames, part.end());
    };
    // The three parts cover 100 + 100 + 56 = 256 frames, and their start values 0, 100 and 200
    // keep the input identical to the uncut block. Each parameter is set between two calls, at the
    // frame where the queue has its point.
    append(processBlock(*split, 100, nullptr, kRealtime, 0), 100);
    split->setParamNormalized(kThreshold, 0.2);
    append(processBlock(*split, 100, nullptr, kRealtime, 100), 100);
    split->setParamNormalized(kStereoMode, 3.0 / 6);
    append(processBlock(*split, 56, nullptr, kRealtime, 200), 56);
    left.insert(left.end(), right.begin(), right.end());
    // The samples are compared exactly, not within a tolerance: cutting a block at a parameter
    // change must not alter a single bit of the filter, envelope or noise history that reaches the
    // output.
    EXPECT_EQ(whole, left);
    EXPECT_EQ(queued->effectCore().parameter(kStereoMode).valueIndex(), 3);
}

TEST(Vst3Process, OfflineModeIsWhatRender8xAppliesTo) {
    EffectPtr effect = makeEffect();
    effect->setParamNormalized(kOversampling, 0);  // 1x
    effect->setParamNormalized(kRender8x, 1);
    processBlock(*effect, 64, nullptr, kRealtime);
    EXPECT_EQ(effect->effectCore().engineState().channels[0].subSamples, 1);
    // The mode comes with each process() call, and no new setupProcessing() is made between the
    // blocks. Going from realtime to offline and on to prefetch shows that the factor rises to 8
    // and also falls back to 1.
    processBlock(*effect, 64, nullptr, kOffline);
    EXPECT_EQ(effect->effectCore().engineState().channels[0].subSamples, 8);
    processBlock(*effect, 64, nullptr, kPrefetch);
    EXPECT_EQ(effect->effectCore().engineState().channels[0].subSamples, 1);
}

TEST(Vst3Parameters, ListStepsReachTheirEntries) {
    EffectPtr effect = makeEffect();
    for (int32_t index = 0; index < pelta3::kNumRealParameters; ++index) {
        const int32_t steps = pelta3::stepCount(index);
        vst3::ParameterInfo info{};
        ASSERT_EQ(effect->getParameterInfo(index, &info), kResultOk);
        EXPECT_EQ(info.id, static_cast<ParamID>(index));
        EXPECT_EQ(info.stepCount, steps);
        EXPECT_TRUE(info.flags & vst3::ParameterInfo::kCanAutomate);
        for (int32_t step = 0; step <= steps; ++step) {
            // A list with 6 steps is tried at 0, 1/6, 2/6 and so on up to 1. A continuous
            // parameter has 0 steps, so the loop runs once with 0.37, which also avoids dividing
            // by zero.
            const double host = steps ? static_cast<double>(step) / steps : 0.37;
            ASSERT_EQ(effect->setParamNormalized(info.id, host), kResultOk);
            if (steps) {
                EXPECT_EQ(effect->effectCore().parameter(index).valueIndex(), step) << index;
                // The step's own value, which the editor's knob draws at that step.
                EXPECT_NEAR(effect->effectCore().parameter(index).normalized(), host, 1e-6) << index;
                // The host must get back the double it sent, while the core's own value above only
                // has to agree within 1e-6.
                EXPECT_DOUBLE_EQ(effect->getParamNormalized(info.id), host) << index;
            }
            // The display text leads back to the same value.
            String128 text{};
            ASSERT_EQ(effect->getParamStringByValue(info.id, host, text), kResultOk);
            char current[16];
            effect->effectCore().parameterDisplay(index, current);
            char16 expected[16] = {};
            pelta3::toUtf16(expected, current, 16);
            EXPECT_EQ(std::u16string(text), std::u16string(expected)) << index;
            ParamValue back = -1;
            ASSERT_EQ(effect->getParamValueByString(info.id, text, &back), kResultOk) << index;
            String128 again{};
            effect->getParamStringByValue(info.id, back, again);
            // The texts are compared and not the numbers, because a display text is rounded: the
            // parsed value may differ slightly from `host` as long as it shows the same text.
            EXPECT_EQ(std::u16string(again), std::u16string(text)) << index;
        }
    }
}

TEST(Vst3Parameters, ProgramChangeAndProgramList) {
    EffectPtr effect = makeEffect();
    EXPECT_EQ(effect->getParameterCount(), kNumRealParameters + 1);
    vst3::ParameterInfo info{};
    // The program parameter comes after the real ones in the index order, but its ID is
    // kProgramParamId and not its index. Its 15 steps separate 16 programs.
    ASSERT_EQ(effect->getParameterInfo(kNumRealParameters, &info), kResultOk);
    EXPECT_EQ(info.id, pelta3::kProgramParamId);
    EXPECT_EQ(info.stepCount, 15);
    EXPECT_TRUE(info.flags & vst3::ParameterInfo::kIsProgramChange);

    UnitInfo unit{};
    ASSERT_EQ(effect->getUnitInfo(0, &unit), kResultOk);
    // A host finds the program names by following IDs: the parameter names its unit, the unit
    // names its program list, and the list ID is what getProgramName takes. Each link has to match
    // for the names to be found.
    EXPECT_EQ(unit.id, info.unitId);
    ProgramListInfo list{};
    ASSERT_EQ(effect->getProgramListInfo(0, &list), kResultOk);
    EXPECT_EQ(list.id, unit.programListId);
    EXPECT_EQ(list.programCount, 16);
    String128 name{};
    ASSERT_EQ(effect->getProgramName(list.id, 15, name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"premaster");
    EXPECT_EQ(effect->getProgramName(list.id, 16, name), kInvalidArgument);

    // Ardour chooses program n as n / 15, through the queue and setParamNormalized.
    ParameterChanges changes;
    changes.append(ParameterQueue(pelta3::kProgramParamId, {{0, 8.0 / 15}}));
    processBlock(*effect, 32, &changes);
    EXPECT_EQ(effect->effectCore().currentProgram(), 8);
    EXPECT_DOUBLE_EQ(effect->getParamNormalized(pelta3::kProgramParamId), 8.0 / 15);
    // Reading another parameter shows that the queued program change loaded the program's values
    // and did not merely move the program number.
    EXPECT_EQ(effect->getParamNormalized(kRatio), 1.0);  // "vocal (ins.2)": inf
}

TEST(Vst3BadInput, AnyCallInAnyOrderIsHarmless) {
    EffectPtr effect(new Effect);
    // Before initialize and setupProcessing.
    EXPECT_EQ(stateOf(*effect).size(), pelta3::kStateBytes);
    // This effect comes straight from new, not from makeEffect(), so processing here has to work
    // with nothing but what the constructor set up.
    const std::vector<float> early = processBlock(*effect, 64);
    for (float v : early) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(effect->process(nullptr), kInvalidArgument);
    ProcessData empty{};
    empty.numSamples = 4096;  // no buffers at all
    EXPECT_EQ(effect->process(&empty), kResultOk);
    empty.numSamples = -5;
    EXPECT_EQ(effect->process(&empty), kResultOk);
    EXPECT_EQ(effect->setActive(1), kResultOk);
    EXPECT_EQ(effect->setProcessing(0), kResultOk);
    EXPECT_EQ(effect->setActive(0), kResultOk);
    EXPECT_EQ(effect->initialize(nullptr), kResultOk);
    EXPECT_EQ(effect->initialize(nullptr), kResultOk);

    // Queries out of range and null pointers.
    BusInfo bus{};
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, 1, &bus), kInvalidArgument);
    EXPECT_EQ(effect->getBusInfo(kEvent, vst3::kInput, 0, &bus), kInvalidArgument);
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, 0, nullptr), kInvalidArgument);
    EXPECT_EQ(effect->getBusCount(kEvent, vst3::kInput), 0);
    EXPECT_EQ(effect->getParameterInfo(20, nullptr), kInvalidArgument);
    EXPECT_EQ(effect->getParamStringByValue(777, 0.5, nullptr), kInvalidArgument);
    EXPECT_EQ(effect->setParamNormalized(777, 0.5), kInvalidArgument);
    EXPECT_EQ(effect->setParamNormalized(kRatio, std::nan("")), kInvalidArgument);
    EXPECT_EQ(effect->queryInterface(IConnectionPoint::iid.tuid(), nullptr), kInvalidArgument);
    // `obj` starts as a non-null pointer, so the check two lines down proves that a refused query
    // clears it. A caller that ignores the result then finds null and not a stale pointer.
    void* obj = &bus;
    EXPECT_EQ(effect->queryInterface(IConnectionPoint::iid.tuid(), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(effect->setKnobMode(2), kResultOk);
    EXPECT_EQ(effect->editor().getKnobMode(), vst3::kLinearMode);
    EXPECT_EQ(effect->setKnobMode(7), kInvalidArgument);
    TUID controllerClass{};
    // The component and the controller are one object. Success here would tell the host to create
    // a separate controller from the returned class ID.
    EXPECT_NE(effect->getControllerClassId(controllerClass), kResultTrue);
    SpeakerArrangement mono = kArrMono, stereo = kArrStereo;
    EXPECT_EQ(effect->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
    // A count of 1 with null arrays must be refused without reading the arrays.
    EXPECT_EQ(effect->setBusArrangements(nullptr, 1, nullptr, 1), kResultFalse);
    EXPECT_EQ(effect->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    // The setup call succeeds even with a NaN sample rate, but the NaN must not reach the core,
    // which reports 44100 afterwards.
    ProcessSetup crazy{kRealtime, kSample32, 512, std::nan("")};
    EXPECT_EQ(effect->setupProcessing(&crazy), kResultOk);
    EXPECT_EQ(effect->effectCore().sampleRate(), 44100);

    // NaN, values outside 0..1, foreign IDs and wild offsets in the queues.
    ParameterChanges changes;
    // The threshold ends at 0.0 because the later point, -1, is limited to the bottom of the
    // range.
    changes.append(ParameterQueue(kThreshold, {{0, std::nan("")}, {3, -1}}));
    // An offset far beyond the 64 frames does not drop its point: 0.5 is the last value in the
    // queue and still takes effect, giving entry 0.5 * 6 = 3. The two queues with unknown IDs are
    // passed over, and process() still returns kResultOk.
    changes.append(ParameterQueue(kStereoMode, {{-20, 2.0}, {1 << 30, 0.5}}));
    changes.append(ParameterQueue(4242, {{5, 0.5}}));
    changes.append(ParameterQueue(kNoParamId, {{5, 0.5}}));
    const std::vector<float> out = processBlock(*effect, 64, &changes);
    for (float v : out) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(effect->effectCore().getParameter(kThreshold), 0.0f);
    EXPECT_EQ(effect->effectCore().parameter(kStereoMode).valueIndex(), 3);

    // Terminate as often as the host likes.
    EXPECT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(effect->terminate(), kResultOk);
}

// The host's component handler, noting each call and its thread.
class HandlerLog final : public HostObject<IComponentHandler> {
public:
    enum Kind { kBegin, kPerform, kEnd, kRestart };
    struct Call {
        Kind kind;
        ParamID id;
        ParamValue value;
        std::thread::id thread;
    };
    tresult VST3_API beginEdit(ParamID id) override { return note(kBegin, id, 0); }
    tresult VST3_API performEdit(ParamID id, ParamValue value) override { return note(kPerform, id, value); }
    tresult VST3_API endEdit(ParamID id) override { return note(kEnd, id, 0); }
    // A restart has no parameter, so its flags are stored in the `id` field, where expectRestart
    // looks for kParamValuesChanged.
    tresult VST3_API restartComponent(int32 flags) override { return note(kRestart, ParamID(flags), 0); }
    // Moves the calls out and leaves the log empty, so each check sees only what has arrived since
    // the previous take().
    std::vector<Call> take() {
        std::lock_guard<std::mutex> hold(mutex);
        return std::move(calls);
    }

private:
    // The mutex is needed because the tests run process() on a thread of their own, and a call
    // made from there would be logged on that thread. The thread is recorded at the moment of the
    // call, so a check can tell later where it came from.
    tresult note(Kind kind, ParamID id, ParamValue value) {
        std::lock_guard<std::mutex> hold(mutex);
        calls.push_back({kind, id, value, std::this_thread::get_id()});
        return kResultOk;
    }
    std::mutex mutex;
    std::vector<Call> calls;
};

double programValue(int32_t program) { return static_cast<double>(program) / (kNumPrograms - 1); }

// The position in the result is the parameter ID. The program parameter is left out, so a program
// change shows up only through the values it altered.
std::vector<double> hostValues(Effect& effect) {
    std::vector<double> values;
    for (ParamID id = 0; id < ParamID(pelta3::kNumRealParameters); ++id) values.push_back(effect.getParamNormalized(id));
    return values;
}

// Values the host did not set itself reach it once per change, on the
// user-interface thread (this test's main thread), never from the audio thread.
// A program chosen through the controller is told inside that call, as an edit
// of each value it changed (a restart request there deadlocks Ardour 7.3); what
// the host has not been told of that way (a program chosen in process(), a
// restored state) is announced with kParamValuesChanged by the view's timer.
TEST(Vst3Notifications, ProgramsAndStatesAreAnnouncedOnceOnTheUserInterfaceThread) {
    EffectPtr effect = makeEffect();
    HandlerLog log;
    effect->setComponentHandler(&log);
    // Announcing twice catches both an announcement still waiting and one that would repeat
    // itself.
    const auto expectNothingMore = [&](const char* what) {
        effect->announceChangedValues();
        effect->announceChangedValues();
        EXPECT_TRUE(log.take().empty()) << what;
    };
    // Edits of exactly the IDs whose values differ from `before` (every ID when
    // `before` is empty), each as begin, perform with the new value, end.
    const auto expectEdits = [&](const std::vector<double>& before, const char* what) {
        const std::vector<double> now = hostValues(*effect);
        const std::vector<HandlerLog::Call> calls = log.take();
        // `next` walks through the log while the IDs go upwards, so the edits must come in ID
        // order with their three calls together. Two changed values, for example, need exactly six
        // calls.
        size_t next = 0;
        for (ParamID id = 0; id < ParamID(now.size()); ++id) {
            if (!before.empty() && before[id] == now[id]) continue;
            ASSERT_LE(next + 3, calls.size()) << what << ": no edit of " << id;
            const HandlerLog::Kind kinds[3] = {HandlerLog::kBegin, HandlerLog::kPerform, HandlerLog::kEnd};
            for (int32_t k = 0; k < 3; ++k) {
                const HandlerLog::Call& call = calls[next++];
                EXPECT_EQ(call.kind, kinds[k]) << what << ", ID " << id;
                EXPECT_EQ(call.id, id) << what;
                EXPECT_EQ(call.thread, std::this_thread::get_id()) << what;
                if (call.kind == HandlerLog::kPerform) {
                    EXPECT_EQ(call.value, now[id]) << what << ", ID " << id;
                }
            }
        }
        EXPECT_EQ(next, calls.size()) << what << ": calls beyond one edit per changed value";
        expectNothingMore(what);
    };
    const auto expectRestart = [&](const char* what) {
        // The log must be empty before the first announcement, and two announcements must produce
        // a single restart, so the first one has to clear what was waiting.
        EXPECT_TRUE(log.take().empty()) << what << ": told inside the host's call";
        effect->announceChangedValues();
        effect->announceChangedValues();
        const std::vector<HandlerLog::Call> calls = log.take();
        ASSERT_EQ(calls.size(), 1u) << what;
        EXPECT_EQ(calls[0].kind, HandlerLog::kRestart) << what;
        EXPECT_EQ(calls[0].id, ParamID(kParamValuesChanged)) << what;
        EXPECT_EQ(calls[0].thread, std::this_thread::get_id()) << what;
    };

    std::vector<double> before = hostValues(*effect);
    effect->setParamNormalized(pelta3::kProgramParamId, programValue(1));
    expectEdits(before, "a program chosen through the controller");
    effect->setParamNormalized(pelta3::kProgramParamId, programValue(1));
    expectNothingMore("the same program again");

    // A change in process() first, then the same value through the controller
    // (hosts do both, in either order).
    ParameterChanges changes;
    changes.append(ParameterQueue(pelta3::kProgramParamId, {{0, programValue(4)}}));
    // This thread plays the part of the audio thread. It is joined before the checks go on, so the
    // effect is not used from two threads at once.
    std::thread([&] {
        processBlock(*effect, 64, &changes);
        EXPECT_TRUE(log.take().empty()) << "told on the audio thread";
    }).join();
    EXPECT_DOUBLE_EQ(effect->getParamNormalized(pelta3::kProgramParamId), programValue(4));
    effect->setParamNormalized(pelta3::kProgramParamId, programValue(4));
    // Program 4 is already current when the controller chooses it, yet edits are expected for
    // every ID, because process() changed the values without telling the host. These edits also
    // settle the waiting announcement, as expectEdits ends by checking that nothing more follows.
    expectEdits({}, "the program change in process(), then the controller's value");

    // A change in process() alone.
    changes.clear();
    changes.append(ParameterQueue(pelta3::kProgramParamId, {{10, programValue(7)}}));
    std::thread([&] { processBlock(*effect, 64, &changes); }).join();
    expectRestart("a program change in process() alone");

    // A parameter the host sets itself needs no announcement.
    effect->setParamNormalized(2, 0.25);
    expectNothingMore("a parameter set by the host");

    EffectPtr other = makeEffect();
    other->setParamNormalized(pelta3::kProgramParamId, programValue(9));
    const std::vector<uint8_t> ninth = stateOf(*other);
    MemoryStream stream;
    stream.bytes = ninth;
    EXPECT_EQ(effect->setState(&stream), kResultOk);
    expectRestart("a restored state");
    // The first stream has been read already, so the same bytes go into a new one that starts at
    // position 0. Hosts commonly hand the component's state to the controller right after
    // restoring it, and that second call must not cause another announcement.
    MemoryStream same;
    same.bytes = ninth;
    EXPECT_EQ(effect->setComponentState(&same), kResultOk);
    expectNothingMore("the component's own state handed to the controller");
    // `log` is declared after `effect` and so is destroyed first. Detaching it here keeps the
    // effect from going on with a handler that no longer exists.
    effect->setComponentHandler(nullptr);
}

// Ardour 7.3 keeps each edit as a single-precision plain value and sends it back,
// through process() and setParamNormalized: the program's values stay exact, and
// the host's next real change still applies.
TEST(Vst3Notifications, TheHostsRoundedEchoOfAnEditChangesNothing) {
    for (int32_t program = 1; program < kNumPrograms; ++program) {
        EffectPtr effect = makeEffect();
        HandlerLog log;
        effect->setComponentHandler(&log);
        effect->setParamNormalized(pelta3::kProgramParamId, programValue(program));
        const std::vector<uint8_t> exact = stateOf(*effect);
        ParameterChanges echoes;
        std::vector<std::pair<ParamID, double>> echoed;
        for (const HandlerLog::Call& call : log.take()) {
            if (call.kind != HandlerLog::kPerform) continue;
            // The value is rounded to single precision twice, as a plain value and again as a
            // normalized one. A normalized 0.1, for instance, returns as about 0.1000000015, so an
            // echo cannot be recognized by exact equality.
            const float plain = static_cast<float>(effect->normalizedParamToPlain(call.id, call.value));
            const double echo = static_cast<float>(effect->plainParamToNormalized(call.id, plain));
            echoes.append(ParameterQueue(call.id, {{0, echo}}));
            echoed.emplace_back(call.id, echo);
        }
        ASSERT_FALSE(echoed.empty()) << "program " << program;
        // Each echo arrives three times: through the controller, in the queue of a block, and
        // through the controller again. The first arrival must therefore not use up the protection
        // for the later ones.
        for (const auto& [id, echo] : echoed) effect->setParamNormalized(id, echo);
        processBlock(*effect, 64, &echoes);
        for (const auto& [id, echo] : echoed) effect->setParamNormalized(id, echo);
        EXPECT_EQ(stateOf(*effect), exact) << "program " << program;

        const ParamID id = echoed.front().first;
        // The new value lies at least 0.25 from the present one, 0.2 going to 0.75 and 0.9 to
        // 0.25, so it cannot pass for a rounded echo.
        const double moved = effect->getParamNormalized(id) < 0.5 ? 0.75 : 0.25;
        effect->setParamNormalized(id, moved);
        EXPECT_NE(stateOf(*effect), exact) << "program " << program << ": a change after the echo";
        effect->setComponentHandler(nullptr);
    }

    // An awaited echo no longer counts once the value moved another way (here a
    // restored state): the host's value applies.
    EffectPtr effect = makeEffect();
    HandlerLog log;
    effect->setComponentHandler(&log);
    effect->setParamNormalized(pelta3::kProgramParamId, programValue(1));
    EffectPtr other = makeEffect();
    other->setParamNormalized(pelta3::kProgramParamId, programValue(9));
    MemoryStream ninth;
    ninth.bytes = stateOf(*other);
    ASSERT_EQ(effect->setState(&ninth), kResultOk);
    size_t applied = 0;
    for (const HandlerLog::Call& call : log.take()) {
        // Where programs 1 and 9 share a value, the echo would look the same whether it was
        // applied or ignored, so only parameters that differ are tried.
        if (call.kind != HandlerLog::kPerform || other->getParamNormalized(call.id) == call.value) continue;
        const float plain = static_cast<float>(effect->normalizedParamToPlain(call.id, call.value));
        const double echo = static_cast<float>(effect->plainParamToNormalized(call.id, plain));
        effect->setParamNormalized(call.id, echo);
        // The values are compared as single-precision plain values, the form in which the host
        // keeps them, so that rounding on the way back does not count as a difference.
        EXPECT_EQ(static_cast<float>(effect->normalizedParamToPlain(call.id, effect->getParamNormalized(call.id))), plain)
            << "ID " << call.id;
        ++applied;
    }
    // If the two programs had no differing edits, the loop would pass without testing anything.
    EXPECT_GT(applied, 0u);
    effect->setComponentHandler(nullptr);
}

}  // namespace
