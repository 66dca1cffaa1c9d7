// A tiny VST2 library for pelta-render's tests, built in several kinds:
//   FAKE_DELAY   a stereo effect delaying by kDelay samples and reporting it as its
//                initialDelay; it turns its output into NaN when the host breaks the
//                DAW call order, aborts when it is closed while running, and gives bad
//                text answers (an over-long name, nothing, control characters);
//   FAKE_NULL    an entry point that returns no effect;
//   FAKE_MAGIC   an effect record with the wrong magic;
//   FAKE_NO_ENTRY a library without any entry point.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "vst2/aeffect.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(FAKE_NO_ENTRY)

FAKE_EXPORT int fakeNothingHere() { return 0; }

#elif defined(FAKE_NULL)

FAKE_EXPORT AEffect* VSTPluginMain(HostCallback) { return nullptr; }

#else

namespace {

constexpr int32_t kDelay = 37;

struct Fake {
    AEffect effect{};
    HostCallback host = nullptr;
    bool opened = false;
    bool rateSet = false;
    bool resumed = false;
    bool started = false;
    int32_t blockSize = 0;
    bool orderBroken = false;
    std::vector<double> history[2];
    size_t position = 0;
};

Fake* fakeOf(AEffect* effect) { return static_cast<Fake*>(effect->object); }

intptr_t VST2_CALL dispatcher(AEffect* effect, int32_t opcode, int32_t, intptr_t value, void* ptr, float opt) {
    Fake& fake = *fakeOf(effect);
    switch (opcode) {
        case effOpen: fake.opened = true; return 0;
        case effSetSampleRate:
            if (fake.resumed || !fake.opened) fake.orderBroken = true;
            fake.rateSet = opt > 0;
            return 0;
        case effSetBlockSize:
            if (fake.resumed || !fake.opened) fake.orderBroken = true;
            fake.blockSize = static_cast<int32_t>(value);
            return 0;
        case effMainsChanged:
            fake.resumed = value != 0;
            if (fake.resumed) {
                for (auto& channel : fake.history) channel.assign(kDelay, 0.0);
                fake.position = 0;
            }
            return 0;
        case effStartProcess: fake.started = true; return 0;
        case effStopProcess: fake.started = false; return 0;
        case effGetParamName:
            // Far past the 8 characters hosts expect; still inside a generous buffer.
            std::memset(ptr, 'N', 300);
            static_cast<char*>(ptr)[300] = '\0';
            return 0;
        case effGetParamLabel: std::strcpy(static_cast<char*>(ptr), "\x01\x1b[2Jdb"); return 0;
        case effGetParamDisplay: return 0;  // writes nothing at all
        case effGetEffectName: std::strcpy(static_cast<char*>(ptr), "Fake delay"); return 1;
        case effClose:
            if (fake.resumed || fake.started) std::abort();
            delete &fake;
            return 0;
        default: return 0;
    }
}

template <typename Sample>
void delayBlock(AEffect* effect, Sample** inputs, Sample** outputs, int32_t frames) {
    Fake& fake = *fakeOf(effect);
    const intptr_t level = fake.host(effect, audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0);
    const bool inOrder = fake.opened && fake.rateSet && fake.resumed && fake.started && !fake.orderBroken &&
                         frames <= fake.blockSize && (level == kVstProcessLevelRealtime || level == kVstProcessLevelOffline);
    for (int32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const double delayed = fake.history[c][fake.position];
            fake.history[c][fake.position] = static_cast<double>(inputs[c][i]);
            outputs[c][i] = inOrder ? static_cast<Sample>(delayed) : std::numeric_limits<Sample>::quiet_NaN();
        }
        fake.position = (fake.position + 1) % kDelay;
    }
}

void VST2_CALL processFloat(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    delayBlock(effect, inputs, outputs, frames);
}

void VST2_CALL processDouble(AEffect* effect, double** inputs, double** outputs, int32_t frames) {
    delayBlock(effect, inputs, outputs, frames);
}

void VST2_CALL setParameter(AEffect*, int32_t, float) {}
float VST2_CALL getParameter(AEffect*, int32_t) { return 0.5f; }

}  // namespace

FAKE_EXPORT AEffect* VSTPluginMain(HostCallback host) {
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0) != kVstVersion) return nullptr;
#if defined(FAKE_MAGIC)
    // A host cannot close an effect it does not recognise, so this one is never freed.
    static Fake unrecognised;
    Fake* fake = &unrecognised;
    fake->effect.magic = vst2FourCharCode("Oops");
#else
    auto* fake = new Fake;
    fake->effect.magic = kEffectMagic;
#endif
    AEffect& effect = fake->effect;
    effect.dispatcher = dispatcher;
    effect.setParameter = setParameter;
    effect.getParameter = getParameter;
    effect.numParams = 1;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    effect.initialDelay = kDelay;
    effect.object = fake;
    effect.uniqueID = vst2FourCharCode("FkDl");
    effect.processReplacing = processFloat;
    effect.processDoubleReplacing = processDouble;
    fake->host = host;
    return &effect;
}

#endif
