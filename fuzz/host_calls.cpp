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
#include "plugin.h"
#include "power_curve_table.h"
#include "stereo_engine.h"

namespace {

// The fuzzer's bytes, read front to back; past the end every read is zero.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : p(data), left(size) {}

    bool empty() const { return left == 0; }

    template <typename T>
    T raw() {
        unsigned char b[sizeof(T)] = {};
        const size_t n = left < sizeof(T) ? left : sizeof(T);
        std::memcpy(b, p, n);
        p += n;
        left -= n;
        T v;
        std::memcpy(&v, b, sizeof(T));
        return v;
    }

    uint8_t byte() { return raw<uint8_t>(); }
    bool flag() { return byte() & 1; }
    // lo..hi inclusive.
    int32_t range(int32_t lo, int32_t hi) {
        const uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
        return lo + static_cast<int32_t>(raw<uint32_t>() % span);
    }

    // Any value, with the ones that break arithmetic well represented.
    template <typename T>
    T anyValue() {
        using L = std::numeric_limits<T>;
        const T special[] = {L::quiet_NaN(), -L::quiet_NaN(), L::infinity(), -L::infinity(),
                             T(0), -T(0), L::denorm_min(), -L::denorm_min(), L::min(), L::max(),
                             L::lowest(), T(1), T(-1), T(0.5), T(1e30), T(-1e-30)};
        const uint8_t choice = byte();
        if (choice < 128) return special[choice % (sizeof special / sizeof special[0])];
        return raw<T>();
    }

private:
    const uint8_t* p;
    size_t left;
};

// What the host side knows; one fuzz input runs at a time.
struct Host {
    int32_t processLevel = kVstProcessLevelRealtime;
    double rate = 44100;  // the rate the effect runs at
};
Host host;

// The effect ignores rates outside its range and keeps the one it had.
void handOverRate(float rate) {
    if (rate >= plugin::kMinSampleRate && rate <= plugin::kMaxSampleRate) host.rate = rate;
}

intptr_t VST2_CALL hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetCurrentProcessLevel:
        return host.processLevel;
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(host.rate);
    default:
        return 0;
    }
}

plugin& effectOf(AEffect* e) { return *static_cast<plugin*>(static_cast<AudioEffect*>(e->object)); }

// ---- the checks after every call ----

struct Failure {
    std::ostringstream text;
    bool failed = false;
    template <typename T>
    Failure& operator<<(const T& v) {
        failed = true;
        text << v;
        return *this;
    }
};

void addSection(std::vector<double>& s, const Biquad& b) {
    s.insert(s.end(), {b.b0, b.b1, b.b2, b.fa1, b.fa2});
}

void addEnvelope(std::vector<double>& s, const EnvelopeFollower& f) {
    s.insert(s.end(), {f.attackCoef, f.releaseCoef, f.blendWidth});
    s.insert(s.end(), std::begin(f.blendPoly), std::end(f.blendPoly));
    addSection(s, f.smoother);
}

void addScoop(std::vector<double>& s, const ScoopEq& q) {
    for (const Biquad* b : {&q.lowShelf, &q.peak1, &q.peak2, &q.peak3}) addSection(s, *b);
    s.push_back(q.outputGain);
}

// Every setting of a channel: designs, gains, switches and counts.
std::vector<double> settingsOf(const ChannelProcessor& ch) {
    std::vector<double> s;
    addSection(s, ch.sidechainHighPass[0]);
    addSection(s, ch.sidechainHighPass[1]);
    addSection(s, ch.sidechainShelf);
    addSection(s, ch.rectifierLowPass);
    addSection(s, ch.meterLowPass);
    addEnvelope(s, ch.peakEnvelope);
    addEnvelope(s, ch.gainEnvelope);
    const GainCurve& c = ch.curve;
    s.insert(s.end(), {c.threshold, c.slope, c.scale, static_cast<double>(c.row), c.kneeStart,
                       c.kneeEnd, c.kneeCubic, c.kneeQuartic});
    const Limiter& l = ch.limiter;
    s.insert(s.end(), {l.limitCeiling, l.limitThreshold, l.attackCoef, l.releaseFast, l.releaseSlow,
                       l.releaseAdapt, l.activityDecay, static_cast<double>(l.holdLength)});
    addSection(s, l.smoother);
    addScoop(s, ch.scoopWet);
    addScoop(s, ch.scoopDry);
    const Downsampler& d = ch.downsampler;
    addSection(s, d.lowPass);
    addSection(s, d.shelf);
    s.insert(s.end(), {d.gain, d.ditherStep, static_cast<double>(d.factor)});
    const Upsampler& u = ch.upsampler;
    s.insert(s.end(), {u.noiseLevel, static_cast<double>(u.factor)});
    if (u.powers) s.insert(s.end(), u.powers.get(), u.powers.get() + 3 * u.factor);
    s.insert(s.end(), {ch.satDrive, ch.detectorGain, ch.wetGain, ch.dryGain, ch.inputGain,
                       static_cast<double>(ch.silenceLimit), static_cast<double>(ch.subSamples),
                       static_cast<double>(ch.scoopOn), static_cast<double>(ch.useHighPass),
                       static_cast<double>(ch.bypass), static_cast<double>(ch.limitPre),
                       static_cast<double>(ch.limitPost), static_cast<double>(ch.meterShowsGain)});
    return s;
}

bool isFactor(uint32_t n) { return n == 1 || n == 2 || n == 4 || n == 8; }

void checkEngine(const StereoEngine& engine, Failure& fail) {
    if (engine.stereoMode < 0 || engine.stereoMode > 6) fail << "stereo mode " << engine.stereoMode;
    if (engine.ditherBits != 20 && engine.ditherBits != 24) fail << "dither bits " << engine.ditherBits;
    for (int c = 0; c < 2; ++c) {
        const ChannelProcessor& ch = engine.channels[c];
        if (!isFactor(ch.subSamples) || ch.upsampler.factor != ch.subSamples ||
            ch.downsampler.factor != ch.subSamples || !ch.upsampler.powers)
            fail << "channel " << c << ": factor " << ch.subSamples << ", upsampler "
                 << ch.upsampler.factor << ", downsampler " << ch.downsampler.factor;
        if (ch.curve.row < 0 || ch.curve.row >= kPowerCurveRows) fail << "curve row " << ch.curve.row;
        if (ch.limitPre && ch.limitPost) fail << "limiter both before and after the mix";
    }
    if (fail.failed) return;
    const std::vector<double> s0 = settingsOf(engine.channels[0]);
    const std::vector<double> s1 = settingsOf(engine.channels[1]);
    for (size_t i = 0; i < s0.size(); ++i) {
        if (!std::isfinite(s0[i]) || !std::isfinite(s1[i])) {
            fail << "setting " << i << " is not finite: " << s0[i] << ", " << s1[i];
            return;
        }
    }
    if (s0.size() != s1.size() || std::memcmp(s0.data(), s1.data(), s0.size() * sizeof(double)) != 0)
        fail << "the two channels hold different settings";
}

void checkHostView(AEffect* e, Failure& fail) {
    for (int32_t i = 0; i < kNumParameters; ++i) {
        const float v = e->getParameter(e, i);
        if (!(v >= 0 && v <= 1)) fail << "parameter " << i << " reads " << v;
        // Exactly the room the text limit promises, on the heap so that a longer
        // text is caught.
        std::unique_ptr<char[]> text(new char[kVstMaxParamStrLen + 1]());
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

void dispatch(AEffect* e, Bytes& in) {
    // Editor opcodes are left out: with an editor they would open windows.
    int32_t op;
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
        if (op == effSetSpeakerArrangement || op == effGetSpeakerArrangement)
            value = reinterpret_cast<intptr_t>(second.data());
        if (op == effSetChunk) value = static_cast<intptr_t>(buffer.size());
    } else if (in.flag()) {
        buffer.resize(256);
        for (char& c : buffer) c = static_cast<char>(in.byte());
        ptr = buffer.data();
    }
    if (op == effSetSampleRate) handOverRate(opt);
    e->dispatcher(e, op, index, value, ptr, opt);
}

template <typename Sample>
void fillBlock(std::vector<Sample>& s, Bytes& in) {
    const Sample level = in.anyValue<Sample>();
    switch (in.range(0, 5)) {
    case 0:
        std::fill(s.begin(), s.end(), Sample(0));
        break;
    case 1:
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<Sample>(level * std::sin(0.05 * static_cast<double>(i)));
        break;
    case 2: {
        // A fuzzed pattern of up to 16 raw values, repeated.
        Sample pattern[16];
        const size_t n = static_cast<size_t>(in.range(1, 16));
        for (size_t k = 0; k < n; ++k) pattern[k] = in.raw<Sample>();
        for (size_t i = 0; i < s.size(); ++i) s[i] = pattern[i % n];
        break;
    }
    case 3: {
        uint32_t state = in.raw<uint32_t>();
        for (Sample& v : s) {
            state = state * 1664525u + 1013904223u;
            v = static_cast<Sample>(level * (static_cast<double>(state >> 8) / 8388608.0 - 1));
        }
        break;
    }
    case 4:
        std::fill(s.begin(), s.end(), level);
        break;
    default:
        // Music-like, with hostile values at fuzzed places.
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<Sample>(0.7 * std::sin(0.031 * static_cast<double>(i)));
        for (int k = in.range(0, 8); k > 0 && !s.empty(); --k)
            s[static_cast<size_t>(in.range(0, static_cast<int32_t>(s.size()) - 1))] = in.anyValue<Sample>();
        break;
    }
}

template <typename Sample>
void block(AEffect* e, Bytes& in) {
    const int32_t frames = in.range(-1, 4096);
    const size_t n = frames > 0 ? static_cast<size_t>(frames) : 0;
    std::vector<Sample> left(n), right(n), outLeft(n), outRight(n);
    fillBlock(left, in);
    fillBlock(right, in);
    Sample* inputs[] = {left.data(), right.data()};
    Sample* separate[] = {outLeft.data(), outRight.data()};
    Sample** outputs = in.flag() ? inputs : separate;
    if constexpr (std::is_same_v<Sample, float>)
        e->processReplacing(e, inputs, outputs, frames);
    else
        e->processDoubleReplacing(e, inputs, outputs, frames);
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
        e->dispatcher(e, effSetProgram, 0, in.flag() ? in.range(-1, kNumPrograms) : in.raw<intptr_t>(), nullptr, 0);
        break;
    case 3: {
        const float common[] = {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
        const float rate = in.flag() ? common[in.range(0, 9)] : in.anyValue<float>();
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
        host.processLevel = in.flag() ? in.range(0, 4) : in.raw<int32_t>();
        break;
    }
}

// One second of finite, music-like audio in 512-frame blocks, then a further
// tenth of a second in each precision that must come out finite.
void recover(AEffect* e, Failure& fail) {
    constexpr int32_t kFrames = 512;
    std::vector<float> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
    std::vector<double> dLeft(kFrames), dRight(kFrames), dOutLeft(kFrames), dOutRight(kFrames);
    const long second = std::lround(host.rate);
    const long tenth = second / 10 + 1;
    long t = 0;
    for (long done = 0; done < second + 2 * tenth; done += kFrames) {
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
                fail << "output not finite " << done + i - second << " frames after one second of audio ("
                     << (asDouble ? "double" : "float") << " blocks)";
                return;
            }
        }
    }
    for (const ChannelProcessor& ch : effectOf(e).engineState().channels)
        if (!std::isfinite(ch.meterValue.load()) || !std::isfinite(ch.limiter.activity.load()))
            fail << "meters not finite after one second of audio";
}

}  // namespace

std::string runHostCalls(const uint8_t* data, size_t size) {
    constexpr int kMaxSteps = 48;
    host = Host{};
    AEffect* e = (new plugin(hostCallback))->getAeffect();
    Bytes in(data, size);
    Failure fail;
    int steps = 0;
    for (; !in.empty() && steps < kMaxSteps && !fail.failed; ++steps) {
        step(e, in);
        checkEngine(effectOf(e).engineState(), fail);
        checkHostView(e, fail);
    }
    if (!fail.failed) recover(e, fail);
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    if (!fail.failed) return {};
    std::ostringstream out;
    out << "after step " << steps << ": " << fail.text.str();
    return out.str();
}
