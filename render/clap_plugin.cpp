/*
 * Drives the first plug-in of a CLAP library behind the renderer's Plugin interface. Construction
 * loads the library, creates and initializes the instance, and reads its parameters and main
 * ports; open() then activates it, start() begins processing and process() runs the blocks.
 * Parameter and program changes update a local copy of the value and wait in one pending event
 * list, which run() or flush() hands over and empties. The values are then read back from the
 * plug-in, since one change may move others. Teardown undoes these steps in reverse, and a failing
 * constructor does it by hand.
 */
#include "clap_plugin.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "clap/clap_abi.h"
#include "failure.h"
#include "plugin.h"

namespace render {

namespace {

// The range and value are in the plug-in's own units; just parameter() and setParameter() convert
// to and from 0..1.
struct ParameterEntry {
    clap::id id;
    std::string name;
    double min;
    double max;
    bool stepped;
    double plain;  // what the plug-in holds, or will at the next block
};

// The events of the next block: every change at its start, in the order made.
struct EventList {
    // get() hands out pointers into this vector, so it must not change while the plug-in is
    // reading the list in process() or flush().
    std::vector<clap::event_param_value> events;

    // The ctx pointer is the address of ClapPlugin's pending list, set in its constructor.
    static uint32_t CLAP_ABI size(const clap::input_events* list) {
        return static_cast<uint32_t>(static_cast<const EventList*>(list->ctx)->events.size());
    }
    static const clap::event_header* CLAP_ABI get(const clap::input_events* list, uint32_t index) {
        const auto& events = static_cast<const EventList*>(list->ctx)->events;
        return index < events.size() ? &events[index].header : nullptr;
    }
    // What the plug-in tells the host goes nowhere: the renderer has no controls.
    static bool CLAP_ABI push(const clap::output_events*, const clap::event_header*) { return true; }
};

// The host offers no extensions, so a plug-in has to manage with the core interface.
const void* CLAP_ABI hostGetExtension(const clap::host*, const char*) { return nullptr; }
// Stands in for the restart, process and callback requests alike; none of them has an effect.
void CLAP_ABI hostRequest(const clap::host*) {}

class ClapPlugin final : public Plugin {
public:
    explicit ClapPlugin(const std::string& path);
    ~ClapPlugin() override;

    // Activates at the host's rate with blocks up to blockSize frames.
    void open(double rate, int32_t blockSize) override;
    void setProgram(int32_t program) override;
    void start(bool doublePrecision) override;
    void stop() override;

    int32_t numParams() const override { return static_cast<int32_t>(parameters.size()); }
    int32_t numPrograms() const override { return programs; }
    int32_t numInputs() const override { return inputChannels; }
    int32_t numOutputs() const override { return outputChannels; }
    // Asked of the plug-in at each call, not cached; without the latency extension the delay
    // counts as 0.
    int32_t initialDelay() const override {
        return latency && latency->get ? static_cast<int32_t>(latency->get(instance)) : 0;
    }
    int32_t uniqueID() const override { return 0; }
    bool canReplacing() const override { return true; }
    // Known from construction on, from the flags of the main output port.
    bool canDoubleReplacing() const override { return supports64; }

    // Normalized over the parameter's plain range, as the other formats count.
    float parameter(int32_t index) const override;
    void setParameter(int32_t index, float value) override;
    std::string parameterName(int32_t index) override { return entry(index).name; }
    std::string parameterDisplay(int32_t index) override { return textOf(entry(index).id, entry(index).plain); }
    std::string parameterLabel(int32_t) override { return {}; }
    int32_t currentProgram() override { return programIndex >= 0 ? static_cast<int32_t>(program().plain) : 0; }
    std::string programName(int32_t index) override {
        return programIndex >= 0 ? textOf(program().id, index) : std::string();
    }
    std::string effectName() override { return cleanedText(descriptor->name ? descriptor->name : ""); }
    std::string vendorString() override { return cleanedText(descriptor->vendor ? descriptor->vendor : ""); }

    void process(float** inputs, float** outputs, int32_t frames) override { run(inputs, outputs, frames); }
    void process(double** inputs, double** outputs, int32_t frames) override { run(inputs, outputs, frames); }

private:
    // at() throws std::out_of_range for a bad index, a negative one included, since that becomes a
    // huge size_t.
    ParameterEntry& entry(int32_t index) { return parameters.at(static_cast<size_t>(index)); }
    const ParameterEntry& entry(int32_t index) const { return parameters.at(static_cast<size_t>(index)); }
    ParameterEntry& program() { return programParameter; }
    std::string textOf(clap::id id, double plain) const;
    void queue(const ParameterEntry& parameter);
    // Hands the waiting changes over outside processing, and reads every value back.
    void flush();
    void readValues();
    template <typename Sample>
    void run(Sample** inputs, Sample** outputs, int32_t frames);

    void* library = nullptr;
    const clap::plugin_entry* entryPoint = nullptr;
    const clap::plugin_descriptor* descriptor = nullptr;
    const clap::plugin* instance = nullptr;
    const clap::plugin_params* params = nullptr;
    const clap::plugin_latency* latency = nullptr;
    const clap::plugin_render* renderMode = nullptr;
    // The plug-in is given this struct's address at creation and may use it all its life, so it
    // has to be a member and not a local of the constructor.
    clap::host host{};
    std::vector<ParameterEntry> parameters;
    // The program change: a stepped parameter named "Program", as Pelta has; -1 for none.
    int32_t programIndex = -1;
    // Kept apart from the list above, so that the renderer's parameter indices do not count it.
    ParameterEntry programParameter{};
    int32_t programs = 0;
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    bool supports64 = false;
    bool active = false;
    bool processing = false;
    // Frames handed to process() over the object's whole life; open(), start() and stop() do not
    // reset it.
    int64_t steadyTime = 0;
    EventList pending;
    clap::input_events inEvents{};
    clap::output_events outEvents{};
};

// A constructor that throws gets no destructor call, so the failure paths below release what has
// been acquired by then.
ClapPlugin::ClapPlugin(const std::string& path) : Plugin(path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) throw Failure("plug-in '" + path + "' does not exist");
    if (!S_ISREG(status.st_mode)) throw Failure("plug-in '" + path + "' is not a file");
    // dlopen searches the system's library directories for a name without a slash. "x.clap"
    // therefore becomes "./x.clap", the same file that stat() has just checked.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes an unresolved function symbol fail here and not in the middle of a render;
    // RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded later.
    library = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        throw Failure("'" + path + "' is not a loadable shared library: " + (why ? why : "unknown reason"));
    }
    entryPoint = static_cast<const clap::plugin_entry*>(dlsym(library, "clap_entry"));
    std::string problem;
    // Remembers whether init succeeded, and so whether deinit is owed when a later step fails.
    bool initialized = false;
    const clap::plugin_factory* factory = nullptr;
    // The chain stops at the first failing step, and the order matters: init must come before
    // get_factory, and the factory before its descriptor. The conditions also assign initialized,
    // factory and descriptor, which the code below uses.
    if (!entryPoint || !entryPoint->init || !entryPoint->deinit || !entryPoint->get_factory) {
        problem = "it does not export clap_entry";
    } else if (!clap::version_is_compatible(entryPoint->clap_version)) {
        problem = "its CLAP version is a development one";
    } else if (!(initialized = entryPoint->init(path.c_str()))) {
        problem = "its entry's init failed";
    } else if (!(factory = static_cast<const clap::plugin_factory*>(entryPoint->get_factory(clap::PLUGIN_FACTORY_ID))) ||
               !factory->get_plugin_count || !factory->get_plugin_descriptor || !factory->create_plugin ||
               factory->get_plugin_count(factory) < 1) {
        problem = "it has no plug-in factory with a plug-in";
    } else if (!(descriptor = factory->get_plugin_descriptor(factory, 0)) || !descriptor->id) {
        problem = "its factory describes no plug-in";
    }
    if (problem.empty()) {
        // Filled in completely before create_plugin, because the plug-in may call back as soon as
        // it has the pointer.
        host.clap_version = clap::VERSION_DECLARED;
        host.name = "pelta-render";
        host.vendor = "";
        host.url = "";
        host.version = "1";
        host.get_extension = hostGetExtension;
        host.request_restart = hostRequest;
        host.request_process = hostRequest;
        host.request_callback = hostRequest;
        instance = factory->create_plugin(factory, &host, descriptor->id);
        if (!instance) {
            problem = "its factory would not create the plug-in";
        } else if (!instance->init(instance)) {
            // A plug-in whose init failed must still be destroyed. That happens before the library
            // is closed below, since destroy is code inside it.
            instance->destroy(instance);
            instance = nullptr;
            problem = "the plug-in would not initialize";
        }
    }
    if (!problem.empty()) {
        // The library is unloaded last, because deinit lives in it.
        if (initialized) entryPoint->deinit();
        dlclose(library);
        throw Failure("'" + path + "' is not a usable CLAP plug-in: " + problem);
    }

    // Extensions may be asked for once init has succeeded. A null result means the plug-in lacks
    // that one, so the uses below test the pointer first.
    params = static_cast<const clap::plugin_params*>(instance->get_extension(instance, clap::EXT_PARAMS));
    latency = static_cast<const clap::plugin_latency*>(instance->get_extension(instance, clap::EXT_LATENCY));
    renderMode = static_cast<const clap::plugin_render*>(instance->get_extension(instance, clap::EXT_RENDER));
    if (params && params->count && params->get_info) {
        const uint32_t count = params->count(instance);
        for (uint32_t i = 0; i < count; ++i) {
            clap::param_info info{};
            // A parameter that gives no info is left out, so the renderer's index can differ from
            // the plug-in's; later calls go by id.
            if (!params->get_info(instance, i, &info)) continue;
            const bool stepped = (info.flags & clap::PARAM_IS_STEPPED) != 0;
            // The name is a fixed-size array, and strnlen keeps the read inside it even without a
            // terminator.
            const std::string name = cleanedText(std::string(info.name, strnlen(info.name, sizeof info.name)));
            if (stepped && name == "Program" && programIndex < 0) {
                programIndex = static_cast<int32_t>(parameters.size());
                // Both ends of the range count: 0 to 31 makes 32 programs.
                programs = static_cast<int32_t>(info.max_value - info.min_value) + 1;
            }
            // The default is a starting value, which readValues() below replaces where the plug-in
            // reports a current one.
            parameters.push_back({info.id, name, info.min_value, info.max_value, stepped, info.default_value});
        }
        // The program change is no parameter of the renderer's, as in VST3.
        if (programIndex >= 0) {
            // Copied before the erase. From here on programIndex says just whether there is a
            // program parameter; it is no longer a position in the list. If it was 0, the
            // parameter behind it moves from index 1 to 0.
            programParameter = parameters[static_cast<size_t>(programIndex)];
            parameters.erase(parameters.begin() + programIndex);
        }
    }
    readValues();
    const auto* ports = static_cast<const clap::plugin_audio_ports*>(instance->get_extension(instance, clap::EXT_AUDIO_PORTS));
    // Looks at port 0 of the given direction and gives 0 channels when there is none. The output
    // call also sets supports64.
    const auto mainChannels = [&](bool input) {
        clap::audio_port_info info{};
        if (!ports || !ports->count || !ports->get || ports->count(instance, input) < 1 ||
            !ports->get(instance, 0, input, &info))
            return 0;
        if (!input) supports64 = (info.flags & clap::AUDIO_PORT_SUPPORTS_64BITS) != 0;
        return static_cast<int32_t>(info.channel_count);
    };
    inputChannels = mainChannels(true);
    outputChannels = mainChannels(false);
    // Both lists hold plain pointers, this one into the object itself, so the object must stay at
    // its address.
    inEvents = {&pending, EventList::size, EventList::get};
    outEvents = {nullptr, EventList::push};
    // No input at all is accepted: 0 in and 2 out passes, while 2 in and 6 out is refused.
    if (outputChannels < 1 || outputChannels > 2 || inputChannels > 2) {
        instance->destroy(instance);
        entryPoint->deinit();
        dlclose(library);
        throw Failure("'" + path + "' has a main port of " + std::to_string(inputChannels) + " inputs and " +
                      std::to_string(outputChannels) + " outputs; pelta-render needs stereo or mono");
    }
}

// CLAP demands this order: processing stops before deactivation, deactivation comes before
// destroy, and the entry's deinit follows once the instance is gone.
ClapPlugin::~ClapPlugin() {
    if (processing) stop();
    if (active) instance->deactivate(instance);
    instance->destroy(instance);
    entryPoint->deinit();
    dlclose(library);
}

// May be called again for another rate or block size: an active instance is deactivated first,
// since both are fixed at activation. The shared host state is updated too, and its process level
// picks the render mode.
void ClapPlugin::open(double rate, int32_t blockSize) {
    HostState& state = hostState();
    state.sampleRate = rate;
    state.blockSize = blockSize;
    if (active) instance->deactivate(instance);
    // Offline is the render mode, set while inactive.
    if (renderMode && renderMode->set)
        renderMode->set(instance, state.processLevel == kVstProcessLevelOffline ? clap::RENDER_OFFLINE
                                                                                : clap::RENDER_REALTIME);
    // Blocks may be from 1 frame up to blockSize, and a blockSize below 1 counts as 1. On refusal
    // active is false, so the destructor will not deactivate.
    active = instance->activate(instance, rate, 1, static_cast<uint32_t>(std::max(blockSize, 1)));
    if (!active) throw Failure("'" + path() + "' would not activate at " + std::to_string(rate) + " Hz");
}

void ClapPlugin::setProgram(int32_t index) {
    // An index out of range, or a plug-in without a program parameter, leaves everything as it is.
    if (programIndex < 0 || index < 0 || index >= programs) return;
    // Programs count from the low end of the range: with a minimum of 1, index 0 is the value 1.
    program().plain = program().min + index;
    queue(program());
    // Every value moves with the program: hand it over now, outside processing.
    if (!processing) flush();
}

// The precision flag is not needed: the type of the buffers given to process() decides it block by
// block. If the plug-in refuses to start, processing stays false and stop() will not call it.
void ClapPlugin::start(bool) {
    if (!processing && instance->start_processing(instance)) processing = true;
}

void ClapPlugin::stop() {
    if (processing) instance->stop_processing(instance);
    processing = false;
}

float ClapPlugin::parameter(int32_t index) const {
    const ParameterEntry& p = entry(index);
    // An empty range gives 0 and avoids a division by zero. For -60 to 0, a plain value of -15
    // gives 45 / 60 = 0.75.
    return p.max > p.min ? static_cast<float>((p.plain - p.min) / (p.max - p.min)) : 0.0f;
}

void ClapPlugin::setParameter(int32_t index, float value) {
    ParameterEntry& p = entry(index);
    const double n = std::clamp(static_cast<double>(value), 0.0, 1.0);
    // For a range of -60 to 0, 0.75 gives -15. A stepped range of 0 to 3 at 0.5 gives 1.5, which
    // becomes 1, and parameter() then reports 0.33 and not 0.5.
    const double plain = p.min + (p.max - p.min) * n;
    // A stepped parameter's host truncates.
    p.plain = p.stepped ? std::min(p.max, std::floor(plain)) : plain;
    // Comes after the new value is stored, because the event takes its value from the entry.
    // parameter() thus answers with the new value before the plug-in has received it.
    queue(p);
}

void ClapPlugin::queue(const ParameterEntry& parameter) {
    // Only the latest value before the next block matters: it replaces an earlier one.
    auto& events = pending.events;
    // The replacement goes to the end, not to the old place. Gain, Program, Gain therefore becomes
    // Program, Gain, and the last gain still wins over the one the program brings.
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&](const clap::event_param_value& e) { return e.param_id == parameter.id; }),
                 events.end());
    clap::event_param_value event{};
    // Time 0 is the block's first frame. With all events at 0, the list is in time order as CLAP
    // requires.
    event.header = {sizeof event, 0, clap::CORE_EVENT_SPACE_ID, clap::EVENT_PARAM_VALUE, 0};
    event.param_id = parameter.id;
    // In CLAP, -1 is a wildcard for note, port, channel and key, so the change applies to the
    // whole plug-in and not to one voice.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = parameter.plain;
    events.push_back(event);
}

void ClapPlugin::flush() {
    if (params && params->flush) params->flush(instance, &inEvents, &outEvents);
    // Emptied so that the next block does not send the same changes again, and before the read,
    // which replaces the local values with the plug-in's.
    pending.events.clear();
    readValues();
}

// A value the plug-in will not report keeps what it had, be it the default or the last one set.
void ClapPlugin::readValues() {
    if (!params || !params->get_value) return;
    double value = 0;
    for (ParameterEntry& p : parameters)
        if (params->get_value(instance, p.id, &value)) p.plain = value;
    // The program parameter is not in the list, so it needs a read of its own.
    if (programIndex >= 0 && params->get_value(instance, programParameter.id, &value)) programParameter.plain = value;
}

std::string ClapPlugin::textOf(clap::id id, double plain) const {
    // Zeroed and read with a bound, so the text ends inside the buffer whatever the plug-in writes
    // there. A failed conversion gives an empty string.
    char text[256] = {};
    if (!params || !params->value_to_text || !params->value_to_text(instance, id, plain, text, sizeof text)) return {};
    return cleanedText(std::string(text, strnlen(text, sizeof text)));
}

// One body for both process() overloads. The channel pointers are passed straight on, so the
// plug-in works directly on the caller's buffers.
template <typename Sample>
void ClapPlugin::run(Sample** inputs, Sample** outputs, int32_t frames) {
    clap::audio_buffer in{};
    clap::audio_buffer out{};
    in.channel_count = static_cast<uint32_t>(inputChannels);
    out.channel_count = static_cast<uint32_t>(outputChannels);
    // CLAP tells the sample type by which of the two pointers is set; the other stays null from
    // the initialization.
    if constexpr (sizeof(Sample) == sizeof(double)) {
        in.data64 = inputs;
        out.data64 = outputs;
    } else {
        in.data32 = inputs;
        out.data32 = outputs;
    }
    clap::process data{};
    data.steady_time = steadyTime;
    data.frames_count = static_cast<uint32_t>(std::max(frames, 0));
    // Without an input port the plug-in gets a null pointer and a count of 0, not a buffer with no
    // channels.
    data.audio_inputs = inputChannels > 0 ? &in : nullptr;
    data.audio_inputs_count = inputChannels > 0 ? 1 : 0;
    data.audio_outputs = &out;
    data.audio_outputs_count = 1;
    data.in_events = &inEvents;
    data.out_events = &outEvents;
    instance->process(instance, &data);
    // Noted before the list is emptied. Just a block that carried changes is followed by a read of
    // all values, which picks up what a program change moved; other blocks skip that cost.
    const bool changed = !pending.events.empty();
    pending.events.clear();
    if (changed) readValues();
    // Advances after the block, so blocks of 512 frames start at 0, 512 and 1024.
    steadyTime += frames;
}

}  // namespace

bool isClapFile(const std::string& path) {
    const std::string suffix = ".clap";
    // Something must come before the suffix, so ".clap" alone is refused. The comparison is
    // case-sensitive: "a.clap" matches and "a.CLAP" does not.
    return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The constructor does all the loading, so its Failure passes through to the caller; the plug-in
// returned still needs open() before it can process.
std::unique_ptr<Plugin> loadClapPlugin(const std::string& path) { return std::make_unique<ClapPlugin>(path); }

}  // namespace render
