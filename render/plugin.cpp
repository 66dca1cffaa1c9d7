/*
 * Picks a plug-in format from the path and implements the VST2 one: a shared library whose entry
 * point hands back an effect structure. Texts, programs and state changes travel to the effect
 * through its dispatcher, while parameter values and audio blocks go straight through its function
 * pointers. In the other direction the effect asks the host through hostCallback, which answers
 * from the one process-wide HostState that open() fills in. The calls are meant to run open,
 * start, process, stop; destruction then closes the effect and unloads its code.
 */
#include "plugin.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "failure.h"
#include "clap_plugin.h"
#include "vst3_plugin.h"

namespace render {

namespace {

// effSetProcessPrecision values.
constexpr intptr_t kPrecision32 = 0;
constexpr intptr_t kPrecision64 = 1;

// The last byte is kept for the terminator, so at most 1023 characters of an answer survive.
constexpr size_t kTextBuffer = 1024;
// Inclusive limit for the constructor's check of parameter and program counts: 100000 passes,
// 100001 is refused.
constexpr int32_t kMaxCount = 100000;
constexpr int32_t kMaxChannels = 64;

// The effect argument is ignored on purpose: a plug-in may call back from inside its entry point,
// before the constructor has an effect pointer to compare with.
intptr_t VST2_CALL hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    const HostState& state = hostState();
    switch (opcode) {
        case audioMasterVersion: return kVstVersion;
        case audioMasterGetCurrentProcessLevel: return state.processLevel;
        // The answer is an integer, so adding 0.5 before the cast rounds to the nearest: 47999.6
        // becomes 48000.1 and is reported as 48000, not 47999.
        case audioMasterGetSampleRate: return static_cast<intptr_t>(state.sampleRate + 0.5);
        case audioMasterGetBlockSize: return state.blockSize;
        default: return 0;  // audioMasterAutomate included: nothing to record
    }
}

// The cast makes a negative value print as its bit pattern, -1 as 0xFFFFFFFF. Ten characters and
// the terminator fit the buffer.
std::string hex(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// A VST2 library: dlopen, the entry point called with our host callback, and every
// request to the effect through its dispatcher.
class Vst2Plugin final : public Plugin {
public:
    // Loads the library and creates the effect; throws Failure when `path` is not a
    // usable VST2 plug-in.
    explicit Vst2Plugin(const std::string& path);
    // Stops, suspends and closes the effect as far as it got, then unloads the library.
    ~Vst2Plugin() override;

    // effOpen, then the host's sample rate and block size.
    void open(double rate, int32_t blockSize) override;
    void setProgram(int32_t program) override;
    // Precision, effMainsChanged 1, effStartProcess.
    void start(bool doublePrecision) override;
    // effStopProcess, effMainsChanged 0.
    void stop() override;

    int32_t numParams() const override { return effect->numParams; }
    int32_t numPrograms() const override { return effect->numPrograms; }
    int32_t numInputs() const override { return effect->numInputs; }
    int32_t numOutputs() const override { return effect->numOutputs; }
    int32_t initialDelay() const override { return effect->initialDelay; }
    int32_t uniqueID() const override { return effect->uniqueID; }
    bool canReplacing() const override;
    bool canDoubleReplacing() const override;

    float parameter(int32_t index) const override;
    void setParameter(int32_t index, float value) override;
    std::string parameterName(int32_t index) override;
    std::string parameterDisplay(int32_t index) override;
    std::string parameterLabel(int32_t index) override;
    int32_t currentProgram() override;
    std::string programName(int32_t index) override;
    std::string effectName() override;
    std::string vendorString() override;

    void process(float** inputs, float** outputs, int32_t frames) override;
    void process(double** inputs, double** outputs, int32_t frames) override;

private:
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0);
    // Asks for a text into a generous zeroed buffer that we terminate ourselves, so an
    // over-long or unterminated answer cannot run past it.
    std::string text(int32_t opcode, int32_t index, intptr_t value = 0, intptr_t* answer = nullptr);

    // Neither pointer is null once the constructor has returned, so the other methods use them
    // unchecked.
    void* library = nullptr;
    AEffect* effect = nullptr;
    // True from the end of start() until stop(); tells the destructor whether processing must
    // still be ended.
    bool running = false;
};

}  // namespace

// A folder is taken as VST3 whatever its name. A path that does not exist fails the stat and,
// unless isClapFile claims it, reaches Vst2Plugin, whose constructor reports it missing.
std::unique_ptr<Plugin> loadPlugin(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return loadVst3Plugin(path);
    if (isClapFile(path)) return loadClapPlugin(path);
    return std::make_unique<Vst2Plugin>(path);
}

HostState& hostState() {
    static HostState state;
    return state;
}

// The destructor does not run when a constructor throws, so every failure after dlopen has to
// unload the library here.
Vst2Plugin::Vst2Plugin(const std::string& path) : Plugin(path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) throw Failure("plug-in '" + path + "' does not exist");
    if (!S_ISREG(status.st_mode)) throw Failure("plug-in '" + path + "' is not a file");

    // A bare file name would make dlopen search the library path instead of this folder.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes unresolved symbols fail here, with a message, instead of in the middle of a
    // render; RTLD_LOCAL keeps the plug-in's symbols from being used to resolve those of libraries
    // loaded later.
    library = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        throw Failure("'" + path + "' is not a loadable shared library: " + (why ? why : "unknown reason"));
    }
    void* entry = dlsym(library, "VSTPluginMain");
    if (entry == nullptr) entry = dlsym(library, "main");
    if (entry == nullptr) {
        dlclose(library);
        throw Failure("'" + path + "' is not a VST2 plug-in: it exports neither VSTPluginMain nor main");
    }
    effect = reinterpret_cast<PluginEntryProc>(entry)(hostCallback);
    // The order of the tests matters: null comes first because the others read the structure, and
    // the magic number comes before the fields it vouches for. An effect may have no inputs, but
    // needs at least one output.
    std::string problem;
    if (effect == nullptr) {
        problem = "its entry point returned no effect";
    } else if (effect->magic != kEffectMagic) {
        problem = "its effect has the wrong magic number " + hex(effect->magic) + " (expected 'VstP')";
    } else if (effect->dispatcher == nullptr) {
        problem = "its effect has no dispatcher";
    } else if (effect->numParams < 0 || effect->numParams > kMaxCount || effect->numPrograms < 0 ||
               effect->numPrograms > kMaxCount) {
        problem = "its effect reports " + std::to_string(effect->numParams) + " parameters and " +
                  std::to_string(effect->numPrograms) + " programs";
    } else if (effect->numInputs < 0 || effect->numInputs > kMaxChannels || effect->numOutputs < 1 ||
               effect->numOutputs > kMaxChannels) {
        problem = "its effect reports " + std::to_string(effect->numInputs) + " inputs and " +
                  std::to_string(effect->numOutputs) + " outputs";
    }
    if (!problem.empty()) {
        // Close an effect we could talk to anyway, so that it can free itself.
        if (effect != nullptr && effect->magic == kEffectMagic && effect->dispatcher != nullptr) {
            dispatch(effClose);
        }
        // Unloading comes after effClose, whose code lives in the library. The message is still
        // usable because `problem` holds its own copy of the numbers.
        dlclose(library);
        throw Failure("'" + path + "' is not a usable VST2 plug-in: " + problem);
    }
}

Vst2Plugin::~Vst2Plugin() {
    if (running) stop();
    // Sent even if open() was never called, since the effect exists from construction on.
    dispatch(effClose);
    dlclose(library);
}

// The shared state is set before effOpen, so an effect that asks for the rate or block size while
// opening already gets the new ones.
void Vst2Plugin::open(double rate, int32_t blockSize) {
    HostState& state = hostState();
    state.sampleRate = rate;
    state.blockSize = blockSize;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    dispatch(effSetBlockSize, 0, blockSize);
}

void Vst2Plugin::setProgram(int32_t program) {
    dispatch(effBeginSetProgram);
    dispatch(effSetProgram, 0, program);
    dispatch(effEndSetProgram);
}

// The precision is chosen while the effect is still switched off, and stop() undoes the other two
// steps in reverse order.
void Vst2Plugin::start(bool doublePrecision) {
    dispatch(effSetProcessPrecision, 0, doublePrecision ? kPrecision64 : kPrecision32);
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    running = true;
}

void Vst2Plugin::stop() {
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    running = false;
}

// The flag alone is not enough: process() calls the pointer without a check, so callers must ask
// here, or canDoubleReplacing() for doubles, first.
bool Vst2Plugin::canReplacing() const {
    return (effect->flags & effFlagsCanReplacing) != 0 && effect->processReplacing != nullptr;
}

bool Vst2Plugin::canDoubleReplacing() const {
    return (effect->flags & effFlagsCanDoubleReplacing) != 0 && effect->processDoubleReplacing != nullptr;
}

// An effect without this function reads as 0 for every parameter, and setParameter() likewise does
// nothing without its own.
float Vst2Plugin::parameter(int32_t index) const {
    return effect->getParameter != nullptr ? effect->getParameter(effect, index) : 0.0f;
}

void Vst2Plugin::setParameter(int32_t index, float value) {
    if (effect->setParameter != nullptr) effect->setParameter(effect, index, value);
}

std::string Vst2Plugin::parameterName(int32_t index) { return text(effGetParamName, index); }
std::string Vst2Plugin::parameterDisplay(int32_t index) { return text(effGetParamDisplay, index); }
std::string Vst2Plugin::parameterLabel(int32_t index) { return text(effGetParamLabel, index); }

int32_t Vst2Plugin::currentProgram() {
    return static_cast<int32_t>(dispatch(effGetProgram));
}

std::string Vst2Plugin::programName(int32_t index) {
    intptr_t answer = 0;
    std::string name = text(effGetProgramNameIndexed, index, 0, &answer);
    // An answer of 0 means the effect did not supply a name, so whatever is in the buffer is
    // dropped.
    return answer != 0 ? name : std::string();
}

std::string Vst2Plugin::effectName() { return text(effGetEffectName, 0); }
std::string Vst2Plugin::vendorString() { return text(effGetVendorString, 0); }

void Vst2Plugin::process(float** inputs, float** outputs, int32_t frames) {
    effect->processReplacing(effect, inputs, outputs, frames);
}

void Vst2Plugin::process(double** inputs, double** outputs, int32_t frames) {
    effect->processDoubleReplacing(effect, inputs, outputs, frames);
}

intptr_t Vst2Plugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// The zeroed buffer makes a request the effect ignores come back as an empty text.
std::string Vst2Plugin::text(int32_t opcode, int32_t index, intptr_t value, intptr_t* answer) {
    std::vector<char> buffer(kTextBuffer, '\0');
    const intptr_t result = dispatch(opcode, index, value, buffer.data());
    if (answer != nullptr) *answer = result;
    buffer.back() = '\0';
    return cleanedText(buffer.data());
}

std::string cleanedText(std::string cleaned) {
    // Control characters would garble the terminal.
    for (char& c : cleaned) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and
        // turning into '?'. Tabs and line ends are replaced before trimming, so at the edges they
        // stay as '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    const auto last = cleaned.find_last_not_of(' ');
    // For "  Off " the last non-space is at 4, so the text is cut at 5, and the part from index 2
    // gives "Off". A text of spaces alone is erased whole and returns empty.
    cleaned.erase(last == std::string::npos ? 0 : last + 1);
    const auto first = cleaned.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : cleaned.substr(first);
}

}  // namespace render
