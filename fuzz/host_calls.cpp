/*
 * Drives one VST 2 effect through the function pointers of its AEffect record with calls drawn
 * from the input bytes. Each step makes one random call or changes what the host reports, after
 * which the engine and the parameters are checked. The global host record links the two
 * directions: steps write it, hostCallback answers the effect from it, and recover takes its
 * length from it. If no check failed, recover plays ordinary audio; the effect is switched off and
 * closed in either case.
 */
#include "host_calls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <type_traits>
#include <vector>

#include "aeffect.h"
#include "fuzz_support.h"
#include "plugin.h"
#include "power_curve_table.h"
#include "stereo_engine.h"

namespace {

using namespace fuzzing;

// What the host side knows; one fuzz input runs at a time.
struct Host {
    int32_t processLevel = kVstProcessLevelRealtime;
    double rate = 44100;  // the rate the effect runs at
};
// Global because hostCallback ignores the effect pointer it is given and has no other way to find
// the state. runHostCalls resets it, so nothing carries over from one input to the next.
Host host;

// The effect ignores rates outside its range and keeps the one it had.
void handOverRate(float rate) {
    // A NaN fails both comparisons and leaves host.rate as it was.
    if (rate >= plugin::kMinSampleRate && rate <= plugin::kMaxSampleRate) host.rate = rate;
}

intptr_t VST2_CALL hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetCurrentProcessLevel:
        return host.processLevel;
    case audioMasterGetSampleRate:
        // The return type is an integer, so a fractional rate loses its fraction: 44100.5 is
        // reported as 44100.
        return static_cast<intptr_t>(host.rate);
    default:
        return 0;
    }
}

// object is an untyped pointer, so the cast goes back to AudioEffect first and then down to
// plugin; a direct cast to plugin would skip any offset between the two.
plugin& effectOf(AEffect* e) { return *static_cast<plugin*>(static_cast<AudioEffect*>(e->object)); }

// ---- the checks after every call ----

void checkHostView(AEffect* e, Failure& fail) {
    for (int32_t i = 0; i < kNumParameters; ++i) {
        const float v = e->getParameter(e, i);
        // Written as a negated range test so that a NaN, which fails every comparison, is reported
        // too.
        if (!(v >= 0 && v <= 1)) fail << "parameter " << i << " reads " << v;
        // Exactly the room the text limit promises, on the heap so that a longer
        // text is caught.
        std::unique_ptr<char[]> text(new char[kVstMaxParamStrLen + 1]());
        // The buffer starts zeroed, so this catches a text that fills all of it without a
        // terminator; a call that writes nothing passes.
        e->dispatcher(e, effGetParamDisplay, i, 0, text.get(), 0);
        if (std::memchr(text.get(), 0, kVstMaxParamStrLen + 1) == nullptr)
            fail << "display text of parameter " << i << " is not terminated";
    }
}

// ---- the calls ----

bool isEditorOpcode(int32_t op) { return (op >= effEditGetRect && op <= effEditIdle) || (op >= effEditKeyDown && op <= effSetEditKnobMode); }

// Room for the text an opcode hands back, at the size a host that keeps to the
// limits provides; 0 when the opcode takes no text buffer.
size_t textRoom(int32_t op) {
    switch (op) {
    case effGetProgramName:
    case effGetProgramNameIndexed:
        return kVstMaxProgNameLen + 1;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        return kVstMaxParamStrLen + 1;
    case effGetEffectName:
        return kVstMaxEffectNameLen + 1;
    case effGetVendorString:
    case effGetProductString:
    case effShellGetNextPlugin:
        return kVstMaxVendorStrLen + 1;
    case effGetErrorText:
        return 256;
    default:
        return 0;
    }
}

bool takesTextIn(int32_t op) { return op == effSetProgramName || op == effString2Parameter || op == effCanDo; }

// Opcodes whose ptr (and for some, value) points at a structure the host owns.
bool takesRecord(int32_t op) {
    switch (op) {
    case effGetChunk: case effSetChunk: case effProcessEvents: case effGetInputProperties:
    case effGetOutputProperties: case effOfflineNotify: case effOfflinePrepare: case effOfflineRun:
    case effProcessVarIo: case effSetSpeakerArrangement: case effVendorSpecific:
    case effGetParameterProperties: case effGetMidiProgramName: case effGetCurrentMidiProgram:
    case effGetMidiProgramCategory: case effGetMidiKeyName: case effGetSpeakerArrangement:
        return true;
    default:
        return false;
    }
}

// Draws an opcode and its arguments, then shapes ptr to what that opcode expects, so that the
// numbers can be hostile while the memory behind ptr is real. effClose is left out because the
// caller goes on using the effect and closes it once at the end.
void dispatch(AEffect* e, Bytes& in) {
    // Editor opcodes are left out: with an editor they would open windows.
    int32_t op;
    // Draws again after an excluded opcode, but only while bytes remain, since an exhausted input
    // would repeat the same draw for ever. The test after the loop catches an excluded opcode from
    // the last draw.
    do {
        op = in.range(0, 80);
    } while (!in.empty() && (op == effClose || isEditorOpcode(op)));
    if (op == effClose || isEditorOpcode(op)) return;
    const int32_t index = in.flag() ? in.range(-2, 24) : in.raw<int32_t>();
    intptr_t value = in.flag() ? in.range(-2, 20) : in.raw<intptr_t>();
    const float opt = in.anyValue<float>();
    void* ptr = nullptr;
    std::vector<char> buffer;
    std::vector<char> second;
    if (const size_t room = textRoom(op)) {
        // Filled with a nonzero byte, so the effect is not handed a buffer that already ends in a
        // terminator.
        buffer.assign(room, '\x7f');
        ptr = buffer.data();
    } else if (takesTextIn(op)) {
        const size_t n = static_cast<size_t>(in.range(0, 255));
        for (size_t i = 0; i < n; ++i) buffer.push_back(static_cast<char>(in.byte()));
        buffer.push_back('\0');
        ptr = buffer.data();
    } else if (takesRecord(op)) {
        // Zeroed records: no events, no speakers, empty chunks.
        buffer.assign(256, 0);
        second.assign(256, 0);
        ptr = buffer.data();
        // These two opcodes take a second record through value, so the fuzzed number is replaced
        // by a real address.
        if (op == effSetSpeakerArrangement || op == effGetSpeakerArrangement)
            value = reinterpret_cast<intptr_t>(second.data());
        // For a chunk, value is its length in bytes, so it has to match the 256 bytes behind ptr.
        if (op == effSetChunk) value = static_cast<intptr_t>(buffer.size());
    } else if (in.flag()) {
        // The remaining opcodes get either null or 256 arbitrary bytes.
        buffer.resize(256);
        for (char& c : buffer) c = static_cast<char>(in.byte());
        ptr = buffer.data();
    }
    // Noted before the call, so hostCallback already answers with the new rate if the effect asks
    // for it during the call.
    if (op == effSetSampleRate) handOverRate(opt);
    e->dispatcher(e, op, index, value, ptr, opt);
}

template <typename Sample>
void block(AEffect* e, Bytes& in) {
    // Includes -1 and 0, for which the buffers are empty but the count is passed on unchanged.
    const int32_t frames = in.range(-1, 4096);
    StereoBlock<Sample> buffers(frames, in);
    // Sharing the input buffers makes the effect process in place, where each output sample
    // overwrites an input.
    Sample** outputs = in.flag() ? buffers.inputs : buffers.separate;
    if constexpr (std::is_same_v<Sample, float>)
        e->processReplacing(e, buffers.inputs, outputs, frames);
    else
        e->processDoubleReplacing(e, buffers.inputs, outputs, frames);
}

void step(AEffect* e, Bytes& in) {
    switch (in.range(0, 6)) {
    case 0:
        dispatch(e, in);
        break;
    case 1:
        e->setParameter(e, in.flag() ? in.range(-1, kNumParameters) : in.raw<int32_t>(), in.anyValue<float>());
        break;
    case 2:
        // Half of the draws stay within one of the program range at either end, the others are any
        // integer.
        e->dispatcher(e, effSetProgram, 0, in.flag() ? in.range(-1, kNumPrograms) : in.raw<intptr_t>(), nullptr, 0);
        break;
    case 3: {
        const float common[] = {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
        const float rate = in.flag() ? common[in.range(0, 9)] : in.anyValue<float>();
        // The same order as in dispatch; recover would otherwise measure its second at an old
        // rate.
        handOverRate(rate);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
        break;
    }
    case 4:
        block<float>(e, in);
        break;
    case 5:
        block<double>(e, in);
        break;
    default:
        // Makes no call into the effect; it changes what hostCallback reports from now on.
        host.processLevel = in.flag() ? in.range(0, 4) : in.raw<int32_t>();
        break;
    }
}

// Finite, music-like audio in 512-frame blocks (one second, or the brief run),
// then a further stretch in each precision that must come out finite: a tenth
// of a second after the full second, one block after the brief run.
void recover(AEffect* e, Recovery recovery, Failure& fail) {
    constexpr int32_t kFrames = 512;
    std::vector<float> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
    std::vector<double> dLeft(kFrames), dRight(kFrames), dOutLeft(kFrames), dOutRight(kFrames);
    const long second = recoveryFrames(recovery, std::lround(host.rate));
    // At 44100 Hz the full run has second = 44100 and tenth = 4411. Blocks start at multiples of
    // 512, so checking begins with the one at 44544 and double precision with the one at 48640.
    // The brief run plays four unchecked blocks, then one float block at 2048 and one double block
    // at 2560.
    const long tenth = recovery == Recovery::full ? second / 10 + 1 : kFrames;
    long t = 0;
    for (long done = 0; done < second + 2 * tenth; done += kFrames) {
        // t runs on across blocks, so the sines continue without a jump at block borders.
        for (int32_t i = 0; i < kFrames; ++i, ++t) {
            const double x = static_cast<double>(t);
            left[i] = static_cast<float>(0.8 * std::sin(0.021 * x) * std::sin(0.0004 * x));
            right[i] = static_cast<float>(0.5 * std::sin(0.033 * x));
            dLeft[i] = left[i];
            dRight[i] = right[i];
        }
        const bool checked = done >= second;
        const bool asDouble = done >= second + tenth;
        if (asDouble) {
            double* in[] = {dLeft.data(), dRight.data()};
            double* out[] = {dOutLeft.data(), dOutRight.data()};
            e->processDoubleReplacing(e, in, out, kFrames);
            for (int32_t i = 0; i < kFrames; ++i) {
                // Copied back to the float buffers so that one finiteness check serves both
                // precisions.
                outLeft[i] = static_cast<float>(dOutLeft[i]);
                outRight[i] = static_cast<float>(dOutRight[i]);
            }
        } else {
            float* in[] = {left.data(), right.data()};
            float* out[] = {outLeft.data(), outRight.data()};
            e->processReplacing(e, in, out, kFrames);
        }
        if (!checked) continue;
        for (int32_t i = 0; i < kFrames; ++i) {
            if (!std::isfinite(outLeft[i]) || !std::isfinite(outRight[i])) {
                fail << "output not finite " << done + i - second << " frames after " << second << " frames of audio ("
                     << (asDouble ? "double" : "float") << " blocks)";
                return;
            }
        }
    }
    // settingsOf leaves these running values out, so this is where a NaN that stayed in the
    // metering or the limiter shows up.
    for (const ChannelProcessor& ch : effectOf(e).engineState().channels)
        if (!std::isfinite(ch.meterValue.load()) || !std::isfinite(ch.limiter.activity.load()))
            fail << "meters not finite after " << second << " frames of audio";
}

}  // namespace

std::string runHostCalls(const uint8_t* data, size_t size, Recovery recovery) {
    constexpr int kMaxSteps = 48;
    host = Host{};
    AEffect* e = (new plugin(hostCallback))->getAeffect();
    Bytes in(data, size);
    Failure fail;
    int steps = 0;
    // steps is raised before the condition is tested again, so a failure in the first call reads
    // as step 1. A failure in recover carries the total number of steps. The cap of 48 bounds the
    // time one input can take.
    for (; !in.empty() && steps < kMaxSteps && !fail.failed; ++steps) {
        step(e, in);
        checkEngine(effectOf(e).engineState(), fail);
        checkHostView(e, fail);
    }
    // Skipped after a failure, so the message keeps to the step that broke the check. An empty
    // input makes no calls but still gets this audio.
    if (!fail.failed) recover(e, recovery, fail);
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
    // The last use of e; nothing below may touch the effect once it is closed.
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    if (!fail.failed) return {};
    std::ostringstream out;
    out << "after step " << steps << ": " << fail.text.str();
    return out.str();
}
