/*
 * Drives one VST 3 Effect object directly with calls drawn from the input bytes, in no particular
 * lifecycle order. step picks a call, with block, state and query building the larger arguments;
 * after each one the engine and the values a host reads back are checked. If all held, recover
 * sets up a normal stream and requires a finite block at its end. Whatever state the calls left,
 * the effect is then stopped, deactivated, terminated and released.
 */
#include "vst3_host_calls.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "effect.h"
#include "fuzz_support.h"
#include "host_objects.h"
#include "parameters.h"
#include "state_format.h"

namespace {

using namespace fuzzing;
using namespace vst3;
using pelta3::Effect;

// Our IDs, their neighbours and anything at all.
ParamID anyId(Bytes& in) {
    // Two of the four draws stay near the real parameters, so most calls get past an ID lookup. An
    // exhausted input gives ID 0.
    switch (in.range(0, 3)) {
    case 0:
    case 1:
        return static_cast<ParamID>(in.range(0, pelta3::kNumRealParameters + 2));
    case 2:
        return in.flag() ? pelta3::kProgramParamId : kNoParamId;
    default:
        return in.raw<uint32>();
    }
}

// The short form gives sixteenths of a 0..15 scale: 3 becomes 0.2, 15 becomes 1, and 16 becomes
// about 1.067, just outside the normalized range.
double anyHostValue(Bytes& in) { return in.flag() ? static_cast<double>(in.range(0, 16)) / 15 : in.anyValue<double>(); }

// Builds a complete ProcessData on the stack and makes one process call, so the buses, buffers and
// parameter queues stay alive for as long as the call needs them. Many faults are drawn one time
// in eight to keep most calls close to normal. Once the bytes run out each such draw is 0 and
// takes the faulty branch.
template <typename Sample>
void block(Effect& effect, Bytes& in, bool doubles) {
    const int32 frames = in.flag() ? in.range(-2, 4096) : in.range(0, 64);
    StereoBlock<Sample> buffers(frames, in);
    // This points at the array inside buffers, so setting an entry to null changes what the bus
    // sees while the vector keeps its samples.
    Sample** inputs = buffers.inputs;
    Sample** separate = buffers.separate;
    // Missing channel pointers, as a broken host or an inactive bus gives them.
    if (in.range(0, 7) == 0) inputs[in.range(0, 1)] = nullptr;
    if (in.range(0, 7) == 0) separate[in.range(0, 1)] = nullptr;
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = in.range(0, 7) == 0 ? in.range(0, 3) : 2;
    outBus.numChannels = in.range(0, 7) == 0 ? in.range(0, 3) : 2;
    if constexpr (sizeof(Sample) == sizeof(double)) {
        inBus.channelBuffers64 = inputs;
        outBus.channelBuffers64 = in.flag() ? inputs : separate;
    } else {
        inBus.channelBuffers32 = inputs;
        outBus.channelBuffers32 = in.flag() ? inputs : separate;
    }
    ParameterChanges changes;
    // Up to 4 queues with up to 4 points each. Offsets reach 3 frames beyond either end of the
    // block, or anywhere at all, and two queues may carry the same ID.
    for (int q = in.range(0, 4); q > 0; --q) {
        ParameterQueue queue(anyId(in));
        for (int p = in.range(0, 4); p > 0; --p)
            queue.addPoint(in.flag() ? in.range(-3, frames + 3) : in.raw<int32>(), anyHostValue(in), nullptr);
        changes.append(std::move(queue));
    }
    ProcessData data{};
    data.processMode = in.flag() ? in.range(0, 2) : in.raw<int32>();
    // Any sample size but the other real one: buffers of floats declared as
    // doubles would be a host's lie that no plug-in can see.
    const int32 otherSize = doubles ? kSample32 : kSample64;
    const int32 size = in.range(0, 15) == 0 ? in.raw<int32>() : doubles ? kSample64 : kSample32;
    // A double block that draws kSample32 is declared as -1 instead; a raw draw of any other
    // number goes through as it is.
    data.symbolicSampleSize = size == otherSize ? -1 : size;
    data.numSamples = frames;
    // Counts and pointers are drawn separately, so a count of 1 can come with a null bus array and
    // a count of 0 with a real one.
    data.numInputs = in.range(0, 7) == 0 ? 0 : 1;
    data.numOutputs = in.range(0, 7) == 0 ? 0 : 1;
    data.inputs = in.range(0, 7) == 0 ? nullptr : &inBus;
    data.outputs = in.range(0, 7) == 0 ? nullptr : &outBus;
    data.inputParameterChanges = in.range(0, 3) == 0 ? nullptr : &changes;
    effect.process(&data);
}

void state(Effect& effect, Bytes& in) {
    MemoryStream stream;
    if (in.flag()) {
        // A real state with a few fuzzed bytes.
        effect.getState(&stream);
        // getState has just written to the stream, so it must be rewound before the effect reads
        // it back.
        stream.position = 0;
        // The empty test guards the draw below, whose upper bound would otherwise be -1.
        for (int k = in.range(0, 4); k > 0 && !stream.bytes.empty(); --k)
            stream.bytes[static_cast<size_t>(in.range(0, static_cast<int32_t>(stream.bytes.size()) - 1))] = in.byte();
        // The new length is at most the old one, so this cuts the state short at any point, down
        // to nothing.
        if (in.flag()) stream.bytes.resize(static_cast<size_t>(in.range(0, static_cast<int32_t>(stream.bytes.size()))));
    } else {
        for (int k = in.range(0, 64); k > 0; --k) stream.bytes.push_back(in.byte());
    }
    stream.longestRead = in.range(1, 2000);
    // Any of the three readers may get these bytes, whichever kind of state they hold; the last
    // case passes a null stream.
    switch (in.range(0, 3)) {
    case 0:
        effect.setState(&stream);
        break;
    case 1:
        effect.setComponentState(&stream);
        break;
    case 2:
        effect.setControllerState(&stream);
        break;
    default:
        effect.setState(nullptr);
        break;
    }
}

void query(Effect& effect, Bytes& in) {
    switch (in.range(0, 9)) {
    case 0: {
        BusInfo bus{};
        // Each number goes from -1 to 2, to cover values on both sides of the valid ones, and the
        // result pointer may be null.
        effect.getBusInfo(in.range(-1, 2), in.range(-1, 2), in.range(-1, 2), in.flag() ? &bus : nullptr);
        break;
    }
    case 1: {
        SpeakerArrangement ins[2] = {in.raw<uint64>(), kArrStereo}, outs[2] = {kArrStereo, in.raw<uint64>()};
        effect.setBusArrangements(in.flag() ? ins : nullptr, in.range(-1, 2), in.flag() ? outs : nullptr,
                                  in.range(-1, 2));
        break;
    }
    case 2:
        effect.activateBus(in.range(-1, 2), in.range(-1, 2), in.range(-1, 2), in.byte());
        break;
    case 3: {
        vst3::ParameterInfo info{};
        effect.getParameterInfo(in.flag() ? in.range(-1, 21) : in.raw<int32>(), in.flag() ? &info : nullptr);
        break;
    }
    case 4: {
        char16 text[128] = {};
        // Stops at 127 characters, so the last element keeps its initial zero and the text is
        // terminated even if no zero byte is drawn.
        for (int k = 0; k < 127; ++k) {
            text[k] = static_cast<char16>(in.byte());
            if (text[k] == 0) break;
        }
        ParamValue value = 0;
        effect.getParamValueByString(anyId(in), text, in.flag() ? &value : nullptr);
        break;
    }
    case 5:
        // The results are dropped: this only shows that the conversions survive any ID and any
        // value, NaN and infinity included.
        effect.normalizedParamToPlain(anyId(in), in.anyValue<double>());
        effect.plainParamToNormalized(anyId(in), in.anyValue<double>());
        break;
    case 6: {
        String128 name{};
        effect.getProgramName(in.range(-1, 2), in.flag() ? in.range(-1, 17) : in.raw<int32>(), name);
        UnitInfo unit{};
        ProgramListInfo list{};
        effect.getUnitInfo(in.range(-1, 1), in.flag() ? &unit : nullptr);
        effect.getProgramListInfo(in.range(-1, 1), in.flag() ? &list : nullptr);
        break;
    }
    case 7: {
        ProcessSetup setup{};
        setup.processMode = in.range(-1, 3);
        setup.symbolicSampleSize = in.range(-1, 2);
        setup.maxSamplesPerBlock = in.raw<int32>();
        const double common[] = {8000, 44100, 48000, 96000, 192000};
        setup.sampleRate = in.flag() ? common[in.range(0, 4)] : in.anyValue<double>();
        // The setup may arrive while the effect is active or processing, since step keeps no order
        // between the calls.
        effect.setupProcessing(in.flag() ? &setup : nullptr);
        break;
    }
    case 8: {
        void* obj = nullptr;
        uint8_t iid[16];
        for (uint8_t& b : iid) b = in.byte();
        // A successful query hands back a reference that the caller owns. Without this release the
        // final release in runVst3HostCalls would not be the last one, and the effect would leak.
        if (effect.queryInterface(reinterpret_cast<const int8*>(iid), &obj) == kResultOk)
            static_cast<FUnknown*>(obj)->release();
        break;
    }
    default:
        effect.getBusCount(in.raw<int32>(), in.raw<int32>());
        effect.canProcessSampleSize(in.raw<int32>());
        break;
    }
}

// Both 8 and 9 lead to query, which gives it two draws in ten. initialize and terminate can come
// repeatedly, in either order, or not at all.
void step(Effect& effect, Bytes& in) {
    switch (in.range(0, 9)) {
    case 0:
        effect.initialize(nullptr);
        break;
    case 1:
        effect.terminate();
        break;
    case 2:
        effect.setActive(in.byte());
        break;
    case 3:
        effect.setProcessing(in.byte());
        break;
    case 4:
        block<float>(effect, in, false);
        break;
    case 5:
        block<double>(effect, in, true);
        break;
    case 6:
        effect.setParamNormalized(anyId(in), anyHostValue(in));
        break;
    case 7:
        state(effect, in);
        break;
    default:
        query(effect, in);
        break;
    }
}

// What a host reads back: every value within 0..1 and every text terminated.
void checkHostView(Effect& effect, Failure& fail) {
    for (int32_t i = 0; i < pelta3::kParameterCount; ++i) {
        vst3::ParameterInfo info{};
        // This runs after each step, so the parameter list has to stay readable before initialize
        // and after terminate as well.
        if (effect.getParameterInfo(i, &info) != kResultOk) {
            fail << "no info for parameter " << i;
            return;
        }
        const double v = effect.getParamNormalized(info.id);
        if (!(v >= 0 && v <= 1)) fail << "parameter " << info.id << " reads " << v;
        std::unique_ptr<char16[]> text(new char16[128]);
        // Filled with a nonzero pattern, so the effect must write the terminator itself; a call
        // that leaves the buffer alone is reported.
        std::fill(text.get(), text.get() + 128, char16(0xFFFF));
        effect.getParamStringByValue(info.id, v, text.get());
        if (std::find(text.get(), text.get() + 128, char16(0)) == text.get() + 128)
            fail << "display text of parameter " << info.id << " is not terminated";
    }
}

void recover(Effect& effect, Recovery recovery, Failure& fail) {
    ProcessSetup setup{kRealtime, kSample32, 512, 44100};
    effect.setupProcessing(&setup);
    // The rate is read back from the effect instead of taken from setup, so the length fits the
    // rate it really runs at even if the setup did not take effect.
    const long second = recoveryFrames(recovery, std::lround(effect.effectCore().sampleRate()));
    constexpr int32 kFrames = 512;
    std::vector<float> left(kFrames), right(kFrames);
    long t = 0;
    // One block starts in the last 512 frames of this range, and that one is checked: at 44100 Hz
    // the block at 44544 for the full run, and the one at 2048 for the brief run.
    for (long done = 0; done < second + kFrames; done += kFrames) {
        for (int32 i = 0; i < kFrames; ++i, ++t) {
            const double x = static_cast<double>(t);
            left[static_cast<size_t>(i)] = static_cast<float>(0.8 * std::sin(0.021 * x) * std::sin(0.0004 * x));
            right[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(0.033 * x));
        }
        float* channels[] = {left.data(), right.data()};
        // Processes in place, so left and right hold the output afterwards and are filled afresh
        // for the next block.
        processStereo(effect, channels, channels, kFrames);
        if (done < second) continue;
        for (int32 i = 0; i < kFrames; ++i) {
            if (!std::isfinite(left[static_cast<size_t>(i)]) || !std::isfinite(right[static_cast<size_t>(i)])) {
                fail << "output not finite " << done + i - second << " frames after " << second << " frames of audio";
                return;
            }
        }
    }
}

}  // namespace

std::string runVst3HostCalls(const uint8_t* data, size_t size, Recovery recovery) {
    constexpr int kMaxSteps = 48;
    // initialize is not called here, because it is one of the fuzzed calls; recover may therefore
    // meet an effect that was never initialized. The object is reference counted and is given up
    // through release, not delete.
    Effect* effect = new Effect;
    Bytes in(data, size);
    Failure fail;
    int steps = 0;
    for (; !in.empty() && steps < kMaxSteps && !fail.failed; ++steps) {
        step(*effect, in);
        checkEngine(effect->effectCore().engineState(), fail);
        checkHostView(*effect, fail);
    }
    if (!fail.failed) recover(*effect, recovery, fail);
    // Shuts down in the order a host uses, whether or not the fuzzed calls had started the effect.
    effect->setProcessing(0);
    effect->setActive(0);
    effect->terminate();
    effect->release();
    // Only fail and steps are used from here on, because the effect has been released.
    if (!fail.failed) return {};
    std::ostringstream out;
    out << "after step " << steps << ": " << fail.text.str();
    return out.str();
}
