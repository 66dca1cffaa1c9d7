/*
 * Adapts a VST3 module to the renderer's Plugin interface. The constructor loads the library and
 * gathers the component, its processor and, where there is one, the controller, then records
 * parameters, programs and channel counts. After that the calls run in order: open sets rate and
 * block size, start activates the buses and processing, process handles blocks, stop ends it. A
 * parameter change travels twice, to the controller at once and to the processor through a queue
 * that the next block delivers and empties. The destructor lets go of everything in reverse, with
 * the library last.
 */
#include "vst3_plugin.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "failure.h"
#include "plugin.h"
#include "vst3/host_objects.h"
#include "vst3/vst3_abi.h"

namespace render {

using namespace vst3;

namespace {

// Stops at a zero or after chars units, so an unterminated array is not overrun. Each unit from
// 0x80 up becomes one '?', which makes two of them for a character stored as a surrogate pair.
std::string fromUtf16(const char16* text, size_t chars) {
    std::string out;
    for (size_t i = 0; i < chars && text[i] != 0; ++i) out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return cleanedText(out);
}

// The array size is deduced from the argument, so strnlen cannot run past a name that fills its
// field without a terminator.
template <size_t N>
std::string fromAscii(const char (&text)[N]) {
    return cleanedText(std::string(text, strnlen(text, N)));
}

// The host context handed to the initialize calls of the component and of a separate controller.
// Its name has 12 characters, well within the 128 units of a String128.
class HostApplication final : public HostObject<IHostApplication> {
public:
    tresult VST3_API getName(String128 name) override {
        const char* ours = "pelta-render";
        size_t i = 0;
        for (; ours[i] != '\0'; ++i) name[i] = static_cast<char16>(ours[i]);
        name[i] = 0;
        return kResultOk;
    }
    tresult VST3_API createInstance(TUID, TUID, void** obj) override {
        // Clears the result as well, so that a caller testing only the pointer sees that nothing
        // was created.
        if (obj) *obj = nullptr;
        return kNotImplemented;
    }
};

// Edits from the plug-in's own editor, which the renderer never opens.
class ComponentHandler final : public HostObject<IComponentHandler> {
public:
    tresult VST3_API beginEdit(ParamID) override { return kResultOk; }
    tresult VST3_API performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult VST3_API endEdit(ParamID) override { return kResultOk; }
    tresult VST3_API restartComponent(int32) override { return kResultOk; }
};

// A parameter's position in the vector is the index the renderer uses; id is what the plug-in's
// own calls expect. The two must not be mixed, since ids need not be consecutive.
struct ParameterEntry {
    ParamID id;
    std::string name;
    std::string units;
};

class Vst3Plugin final : public Plugin {
public:
    explicit Vst3Plugin(const std::string& bundle);
    ~Vst3Plugin() override;

    // setupProcessing with the host's rate, block size and process mode.
    void open(double rate, int32_t blockSize) override;
    void setProgram(int32_t program) override;
    // Buses stereo and active, setActive, setProcessing.
    void start(bool doublePrecision) override;
    void stop() override;

    int32_t numParams() const override { return static_cast<int32_t>(parameters.size()); }
    int32_t numPrograms() const override { return programCount; }
    int32_t numInputs() const override { return inputChannels; }
    int32_t numOutputs() const override { return outputChannels; }
    int32_t initialDelay() const override { return static_cast<int32_t>(processor->getLatencySamples()); }
    int32_t uniqueID() const override { return 0; }
    bool canReplacing() const override { return processor->canProcessSampleSize(kSample32) == kResultTrue; }
    bool canDoubleReplacing() const override { return processor->canProcessSampleSize(kSample64) == kResultTrue; }

    float parameter(int32_t index) const override;
    // As a DAW's control does: the controller takes the value at once, and the
    // processor gets it through the parameter queue of the next block.
    void setParameter(int32_t index, float value) override;
    std::string parameterName(int32_t index) override { return parameters.at(static_cast<size_t>(index)).name; }
    std::string parameterDisplay(int32_t index) override;
    std::string parameterLabel(int32_t index) override { return parameters.at(static_cast<size_t>(index)).units; }
    int32_t currentProgram() override;
    std::string programName(int32_t index) override;
    std::string effectName() override { return className; }
    std::string vendorString() override { return classVendor; }

    void process(float** inputs, float** outputs, int32_t frames) override { run(inputs, outputs, frames, kSample32); }
    void process(double** inputs, double** outputs, int32_t frames) override {
        run(inputs, outputs, frames, kSample64);
    }

private:
    template <typename Sample>
    void run(Sample** inputs, Sample** outputs, int32_t frames, int32 sampleSize);
    void queueChange(ParamID id, ParamValue value);
    void setup(int32 sampleSize);
    void findParameters();
    void findBuses();

    void* library = nullptr;
    // Null unless ModuleEntry succeeded, which the constructor's cleanup relies on to decide
    // whether the exit call is due.
    ModuleExitProc moduleExit = nullptr;
    IPluginFactory* factory = nullptr;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    // Optional, and queried from the controller; without it program names come from the program
    // parameter's value strings.
    IUnitInfo* units = nullptr;
    // True when the controller is an object of its own, which then needs its own terminate call.
    bool separateController = false;
    // The plug-in is given pointers to this and to the handler. As members they outlive the
    // destructor body, in which the plug-in's objects are released.
    HostApplication host;
    ComponentHandler handler;
    std::string className;
    std::string classVendor;
    std::vector<ParameterEntry> parameters;
    // The parameter flagged as program change. It is kept out of the parameter list and reached
    // through the program methods instead.
    ParamID programParameter = kNoParamId;
    int32 programSteps = 0;
    ProgramListID programList = kNoProgramListId;
    int32_t programCount = 0;
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    double rate = 44100;
    int32_t maxBlock = 512;
    bool active = false;
    // Changes waiting for the next block, with at most one point per parameter.
    ParameterChanges inputChanges;
    ParameterChanges outputChanges;
    ProcessContext context{};
};

// Builds the module path from the bundle's own name and the machine type uname reports: on x86_64,
// plugins/Foo.vst3 leads to plugins/Foo.vst3/Contents/x86_64-linux/Foo.so. Trailing slashes are
// dropped only for finding the name.
std::string moduleIn(const std::string& bundle) {
    std::string stem = bundle;
    while (stem.size() > 1 && stem.back() == '/') stem.pop_back();
    stem = stem.substr(stem.find_last_of('/') + 1);
    const std::string suffix = ".vst3";
    // The size test also refuses a folder named just ".vst3", which would leave an empty module
    // name.
    if (stem.size() <= suffix.size() || stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) != 0)
        throw Failure("'" + bundle + "' is a folder but not a VST3 bundle (its name does not end in .vst3)");
    stem.erase(stem.size() - suffix.size());
    utsname system{};
    uname(&system);
    return bundle + "/Contents/" + system.machine + "-linux/" + stem + ".so";
}

// From the module's entry points to the processor query, a failure is only noted in problem, and
// later steps run only while it is empty. One block then undoes whatever had been acquired and
// throws.
Vst3Plugin::Vst3Plugin(const std::string& bundle) : Plugin(bundle) {
    const std::string module = moduleIn(bundle);
    struct stat status {};
    if (stat(module.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        throw Failure("VST3 bundle '" + bundle + "' has no module for this machine (" + module + ")");
    library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror clears its message once read, so the result is kept and not asked for twice.
        const char* why = dlerror();
        throw Failure("'" + module + "' is not a loadable shared library: " + (why ? why : "unknown reason"));
    }
    const auto entry = reinterpret_cast<ModuleEntryProc>(dlsym(library, "ModuleEntry"));
    moduleExit = reinterpret_cast<ModuleExitProc>(dlsym(library, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(library, "GetPluginFactory"));
    std::string problem;
    if (!entry || !moduleExit || !getFactory) {
        problem = "it does not export GetPluginFactory, ModuleEntry and ModuleExit";
        // ModuleEntry has not run here, so the cleanup must not call ModuleExit.
        moduleExit = nullptr;
    } else if (!entry(library)) {
        problem = "its ModuleEntry failed";
        moduleExit = nullptr;
    } else if (!(factory = getFactory())) {
        problem = "it has no factory";
    }
    if (problem.empty()) {
        PClassInfo info{};
        const int32 count = factory->countClasses();
        int32 index = 0;
        // The break leaves index and info on the first audio effect class, and both are used
        // below; index equal to count means that none was found.
        for (; index < count; ++index) {
            if (factory->getClassInfo(index, &info) == kResultOk &&
                std::strncmp(info.category, "Audio Module Class", sizeof info.category) == 0)
                break;
        }
        void* object = nullptr;
        if (index == count) {
            problem = "it offers no audio effect class";
        } else if (factory->createInstance(info.cid, IComponent::iid.tuid(), &object) != kResultOk || !object) {
            problem = "its factory would not create the effect";
        } else {
            component = static_cast<IComponent*>(object);
            className = fromAscii(info.name);
            PFactoryInfo factoryInfo{};
            if (factory->getFactoryInfo(&factoryInfo) == kResultOk) classVendor = fromAscii(factoryInfo.vendor);
            void* second = nullptr;
            // The class's own vendor, where given, replaces the factory's. The query hands out a
            // reference, hence the release.
            if (factory->queryInterface(IPluginFactory2::iid.tuid(), &second) == kResultOk && second) {
                auto* factory2 = static_cast<IPluginFactory2*>(second);
                PClassInfo2 info2{};
                if (factory2->getClassInfo2(index, &info2) == kResultOk && info2.vendor[0] != '\0')
                    classVendor = fromAscii(info2.vendor);
                factory2->release();
            }
        }
    }
    // A component that did not initialize must not be terminated, so it is released here and
    // cleared; the cleanup below then skips it.
    if (problem.empty() && component->initialize(&host) != kResultOk) {
        component->release();
        component = nullptr;
        problem = "its component would not initialize";
    }
    void* object = nullptr;
    if (problem.empty()) {
        if (component->queryInterface(IAudioProcessor::iid.tuid(), &object) == kResultOk && object)
            processor = static_cast<IAudioProcessor*>(object);
        else
            problem = "its component is no audio processor";
    }
    if (!problem.empty()) {
        if (component) {
            component->terminate();
            component->release();
        }
        if (factory) factory->release();
        if (moduleExit) moduleExit();
        dlclose(library);
        throw Failure("'" + bundle + "' is not a usable VST3 plug-in: " + problem);
    }

    // A single-component effect is its own controller; otherwise the class it names.
    if (component->queryInterface(IEditController::iid.tuid(), &object) == kResultOk && object) {
        controller = static_cast<IEditController*>(object);
    } else {
        TUID controllerClass{};
        if (component->getControllerClassId(controllerClass) == kResultTrue &&
            factory->createInstance(controllerClass, IEditController::iid.tuid(), &object) == kResultOk && object) {
            controller = static_cast<IEditController*>(object);
            separateController = true;
            // A controller that fails to initialize is dropped and loading goes on without one:
            // the parameter list stays empty and the program calls fall back to doing nothing or
            // returning 0.
            if (controller->initialize(&host) != kResultOk) {
                controller->release();
                controller = nullptr;
            }
        }
    }
    if (controller) {
        controller->setComponentHandler(&handler);
        if (controller->queryInterface(IUnitInfo::iid.tuid(), &object) == kResultOk && object)
            units = static_cast<IUnitInfo*>(object);
    }
    findParameters();
    findBuses();
    // One more than the listed parameters, for the program parameter, which can be queued too but
    // is not in the list.
    inputChanges.reserve(parameters.size() + 1);
    outputChanges.reserve(parameters.size() + 1);
}

// The order matters: processing stops first, interfaces are released before their object is
// terminated, and the library is unloaded last because all the released objects run code from it.
// A controller that is the component itself is terminated only once, through the component.
Vst3Plugin::~Vst3Plugin() {
    if (active) stop();
    if (units) units->release();
    if (controller) {
        controller->setComponentHandler(nullptr);
        if (separateController) controller->terminate();
        controller->release();
    }
    processor->release();
    component->terminate();
    component->release();
    factory->release();
    moduleExit();
    dlclose(library);
}

// Fills the list with the ordinary parameters and sets the program parameter aside. An entry that
// cannot be read is skipped, so positions in the list can differ from the controller's own
// indexes.
void Vst3Plugin::findParameters() {
    if (!controller) return;
    const int32 count = controller->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        vst3::ParameterInfo info{};
        if (controller->getParameterInfo(i, &info) != kResultOk) continue;
        if (info.flags & vst3::ParameterInfo::kIsProgramChange) {
            programParameter = info.id;
            // Steps count the intervals between values: a stepCount of 127 means 128 programs.
            programSteps = info.stepCount;
            programCount = info.stepCount + 1;
            if (units) {
                // The program list belongs to the unit that the program parameter names, so the
                // units are searched for that id.
                for (int32 u = 0; u < units->getUnitCount(); ++u) {
                    UnitInfo unit{};
                    if (units->getUnitInfo(u, &unit) == kResultOk && unit.id == info.unitId)
                        programList = unit.programListId;
                }
            }
            continue;
        }
        parameters.push_back({info.id, fromUtf16(info.title, 128), fromUtf16(info.units, 128)});
    }
}

// Looks only at the first audio bus in each direction. A missing one leaves its count at 0, which
// is accepted for inputs but not for outputs.
void Vst3Plugin::findBuses() {
    BusInfo bus{};
    if (component->getBusCount(kAudio, vst3::kInput) > 0 && component->getBusInfo(kAudio, vst3::kInput, 0, &bus) == kResultOk)
        inputChannels = bus.channelCount;
    if (component->getBusCount(kAudio, kOutput) > 0 && component->getBusInfo(kAudio, kOutput, 0, &bus) == kResultOk)
        outputChannels = bus.channelCount;
    if (outputChannels < 1 || outputChannels > 2 || inputChannels < 0 || inputChannels > 2) {
        const std::string counts = std::to_string(inputChannels) + " inputs and " + std::to_string(outputChannels);
        throw Failure("'" + path() + "' has a main bus of " + counts + " outputs; pelta-render needs stereo or mono");
    }
}

void Vst3Plugin::setup(int32 sampleSize) {
    ProcessSetup setup{};
    setup.processMode = hostState().processLevel == kVstProcessLevelOffline ? kOffline : kRealtime;
    setup.symbolicSampleSize = sampleSize;
    setup.maxSamplesPerBlock = maxBlock;
    setup.sampleRate = rate;
    processor->setupProcessing(&setup);
}

// Sets up 32-bit processing at first; start repeats the setup when double precision is wanted. The
// rate and block size also go into the shared host state.
void Vst3Plugin::open(double newRate, int32_t blockSize) {
    HostState& state = hostState();
    state.sampleRate = rate = newRate;
    state.blockSize = maxBlock = blockSize;
    setup(kSample32);
}

// Maps the program number onto 0 to 1: with 7 steps, program 3 becomes 3/7, about 0.4286, and
// currentProgram multiplies by 7 and rounds to get 3 back. The early return also protects the
// division and the controller pointer, which is set whenever a program parameter was found.
void Vst3Plugin::setProgram(int32_t program) {
    if (programParameter == kNoParamId || programSteps <= 0) return;
    const ParamValue value = static_cast<double>(program) / programSteps;
    controller->setParamNormalized(programParameter, value);
    queueChange(programParameter, value);
}

// Setup, bus activation and arrangements all come before setActive, and setProcessing comes last,
// because VST3 expects the configuration to be settled while the component is inactive.
void Vst3Plugin::start(bool doublePrecision) {
    if (doublePrecision) setup(kSample64);
    component->activateBus(kAudio, vst3::kInput, 0, 1);
    component->activateBus(kAudio, kOutput, 0, 1);
    SpeakerArrangement in = inputChannels == 1 ? kArrMono : kArrStereo;
    SpeakerArrangement out = outputChannels == 1 ? kArrMono : kArrStereo;
    // Without input channels the count passed is 0, so the stereo value left in the input
    // arrangement does not count.
    processor->setBusArrangements(&in, inputChannels > 0 ? 1 : 0, &out, 1);
    component->setActive(1);
    processor->setProcessing(1);
    active = true;
    // A fresh context makes each start begin its sample positions anew; run advances them block by
    // block.
    context = ProcessContext{};
    context.state = ProcessContext::kPlaying;
    context.sampleRate = rate;
}

// Undoes start in reverse: processing ends before the component is deactivated.
void Vst3Plugin::stop() {
    processor->setProcessing(0);
    component->setActive(0);
    active = false;
}

float Vst3Plugin::parameter(int32_t index) const {
    return static_cast<float>(controller->getParamNormalized(parameters.at(static_cast<size_t>(index)).id));
}

void Vst3Plugin::setParameter(int32_t index, float value) {
    const ParamID id = parameters.at(static_cast<size_t>(index)).id;
    controller->setParamNormalized(id, value);
    queueChange(id, value);
}

// Setting 0.2 and then 0.7 before a block leaves a single point of 0.7 at sample offset 0. If no
// queue is to be had, the change does not reach the processor, although the callers have already
// given it to the controller.
void Vst3Plugin::queueChange(ParamID id, ParamValue value) {
    int32 queueIndex = 0;
    IParamValueQueue* queue = inputChanges.addParameterData(&id, &queueIndex);
    if (!queue) return;
    // Only the latest value before the next block matters: it replaces the point.
    auto* ours = static_cast<ParameterQueue*>(queue);
    *ours = ParameterQueue(id);
    int32 point = 0;
    ours->addPoint(0, value, &point);
}

// Asks the controller to format its current value; a refusal yields an empty string rather than an
// error.
std::string Vst3Plugin::parameterDisplay(int32_t index) {
    const ParamID id = parameters.at(static_cast<size_t>(index)).id;
    String128 text{};
    if (controller->getParamStringByValue(id, controller->getParamNormalized(id), text) != kResultOk) return {};
    return fromUtf16(text, 128);
}

// Rounds instead of truncating, since a product such as 2.9999 must still give program 3.
int32_t Vst3Plugin::currentProgram() {
    if (programParameter == kNoParamId) return 0;
    return static_cast<int32_t>(std::lround(controller->getParamNormalized(programParameter) * programSteps));
}

// Prefers the unit's program list. Without one it formats the program parameter's value for that
// index, the same index / steps that setProgram sends. With neither source, or on failure, the
// name is empty.
std::string Vst3Plugin::programName(int32_t index) {
    String128 text{};
    if (units && programList != kNoProgramListId) {
        if (units->getProgramName(programList, index, text) != kResultOk) return {};
    } else if (programParameter != kNoParamId && programSteps > 0) {
        if (controller->getParamStringByValue(programParameter, static_cast<double>(index) / programSteps, text) !=
            kResultOk)
            return {};
    } else {
        return {};
    }
    return fromUtf16(text, 128);
}

// Wraps the caller's channel pointers without copying samples and passes one block with the queued
// changes. The sample type selects the matching pointer field, and sampleSize must agree with both
// it and the last setup.
template <typename Sample>
void Vst3Plugin::run(Sample** inputs, Sample** outputs, int32_t frames, int32 sampleSize) {
    AudioBusBuffers in{};
    in.numChannels = inputChannels;
    AudioBusBuffers out{};
    out.numChannels = outputChannels;
    if constexpr (sizeof(Sample) == sizeof(Sample64)) {
        in.channelBuffers64 = inputs;
        out.channelBuffers64 = outputs;
    } else {
        in.channelBuffers32 = inputs;
        out.channelBuffers32 = outputs;
    }
    ProcessData data{};
    data.processMode = hostState().processLevel == kVstProcessLevelOffline ? kOffline : kRealtime;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = frames;
    data.numInputs = inputChannels > 0 ? 1 : 0;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = &inputChanges;
    data.outputParameterChanges = &outputChanges;
    data.processContext = &context;
    processor->process(&data);
    // Clearing after the call keeps the same changes from being delivered again with the next
    // block. Whatever the plug-in reported in the output changes is discarded.
    inputChanges.clear();
    outputChanges.clear();
    // Both positions move by the frames just processed, so the next block follows on without a
    // gap.
    context.projectTimeSamples += frames;
    context.continousTimeSamples += frames;
}

}  // namespace

std::unique_ptr<Plugin> loadVst3Plugin(const std::string& bundle) { return std::make_unique<Vst3Plugin>(bundle); }

}  // namespace render
