/*
 * Connects the effect core and its editor to a CLAP host. The host calls the C function tables,
 * whose entries recover the Plugin from plugin_data and forward to it, answering with a neutral
 * result when there is none. Events and audio reach the core through an EffectCore::Block, which
 * holds its lock while changes and sound are worked through. Edits made in the editor go to the
 * core at once and into a ring queue, which the next process or flush empties towards the host.
 * Host extensions are looked up in init, and the editor opens in two steps, creation and then
 * embedding.
 */
#include "clap_plugin.h"

#include <cmath>
#include <cstring>

#include "block_splitter.h"
#include "parameter_setter.h"
#include "state_codec.h"
#include "cframe.h"
#include "text_copy.h"
#ifdef _WIN32
#include "windows_api.h"
#endif

namespace pelta_clap {

namespace {

// About 60 idle passes a second: the meters' pace.
constexpr uint32_t kIdleMilliseconds = 16;

#ifdef _WIN32
// The one window system the editor embeds in. Host strings are compared with it by content, in
// apiSupported and again in setParent.
constexpr const char* kWindowApi = clap::WINDOW_API_WIN32;
#else
constexpr const char* kWindowApi = clap::WINDOW_API_X11;
#endif

// No range check here: callers pass an index that came through indexOf or through paramInfo's own
// tests.
const ParameterDefinition& definitionOf(int32_t index) { return kParameterDefinitions[index]; }

// The core index of a real parameter's ID, or -1.
int32_t indexOf(clap::id id) { return id < static_cast<clap::id>(kNumRealParameters) ? static_cast<int32_t>(id) : -1; }

// A list's plain values are its entries' numbers; any other parameter's the value itself.
double plainOf(const ParameterInfo& parameter) {
    return parameter.definition().valueNames ? parameter.valueIndex() : parameter.value();
}

// Clamps to the program range and drops the fraction, so 2.9 selects program 2 and -1 selects
// program 0. The limits are tested before the cast because converting an out-of-range double to an
// integer is undefined. NaN would pass both tests, so callers reject it first.
int32_t programAt(double plain) {
    if (plain <= 0) return 0;
    return plain >= kNumPrograms - 1 ? kNumPrograms - 1 : static_cast<int32_t>(plain);
}

// Picks the member of the host's buffer that matches the sample type, so the audio code can be
// written once for float and double.
template <typename Sample>
Sample** channelsOf(const clap::audio_buffer& buffer);
template <>
float** channelsOf<float>(const clap::audio_buffer& buffer) {
    return buffer.data32;
}
template <>
double** channelsOf<double>(const clap::audio_buffer& buffer) {
    return buffer.data64;
}

// The host's buffer's two channels, or null when it has fewer or lacks one.
template <typename Sample>
Sample** stereoChannels(const clap::audio_buffer* buffers, uint32_t count) {
    // The count is tested before the first buffer is read. Channels beyond the second are ignored.
    if (!buffers || count < 1 || buffers[0].channel_count < 2) return nullptr;
    Sample** channels = channelsOf<Sample>(buffers[0]);
    return channels && channels[0] && channels[1] ? channels : nullptr;
}

// A value for the host, at the block's start, for no note in particular.
void pushValue(const clap::output_events& out, clap::id id, double value) {
    // Value initialisation clears the fields not set below. The event is a local, which works
    // because try_push copies what it is given.
    clap::event_param_value event{};
    event.header = {sizeof event, 0, clap::CORE_EVENT_SPACE_ID, clap::EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    // In CLAP, -1 in these four fields is the wildcard.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    out.try_push(&out, &event.header);
}

// Adapts a CLAP stream to the codec's plain callback. The host's count is passed on as it is, so
// it can be smaller than the bytes asked for; a stream without a write function reads as an error,
// -1.
int64_t writeCall(void* stream, void* buffer, size_t bytes) {
    const auto* out = static_cast<const clap::ostream*>(stream);
    return out->write ? out->write(out, buffer, bytes) : -1;
}

// The counterpart for loading: a short count, 0 at the end of the stream and -1 on error all go
// back to the codec unchanged.
int64_t readCall(void* stream, void* buffer, size_t bytes) {
    const auto* in = static_cast<const clap::istream*>(stream);
    return in->read ? in->read(in, buffer, bytes) : -1;
}

// The cast is unchecked, so the table type and the ID must be named as a matching pair. The result
// is null when the host lacks the extension.
template <typename Table>
const Table* hostExtension(const clap::host* host, const char* id) {
    return host && host->get_extension ? static_cast<const Table*>(host->get_extension(host, id)) : nullptr;
}

// ---- the function tables the host calls ------------------------------------------

bool CLAP_ABI pluginInit(const clap::plugin* object) {
    Plugin* self = Plugin::of(object);
    return self && self->init();
}

// Ends the host's ownership. The destructor closes an editor that is still open, and clapObject
// goes with the plugin.
void CLAP_ABI pluginDestroy(const clap::plugin* object) { delete Plugin::of(object); }

// The host's frame limits are ignored: activation sizes nothing by them.
bool CLAP_ABI pluginActivate(const clap::plugin* object, double rate, uint32_t, uint32_t) {
    Plugin* self = Plugin::of(object);
    return self && self->activate(rate);
}

void CLAP_ABI pluginDeactivate(const clap::plugin* object) {
    if (Plugin* self = Plugin::of(object)) self->deactivate();
}

bool CLAP_ABI pluginStartProcessing(const clap::plugin* object) {
    Plugin* self = Plugin::of(object);
    return self && self->startProcessing();
}

void CLAP_ABI pluginStopProcessing(const clap::plugin* object) {
    if (Plugin* self = Plugin::of(object)) self->stopProcessing();
}

void CLAP_ABI pluginReset(const clap::plugin* object) {
    if (Plugin* self = Plugin::of(object)) self->reset();
}

// Bad input is never an error: the host would discard the block.
clap::process_status CLAP_ABI pluginProcess(const clap::plugin* object, const clap::process* process) {
    Plugin* self = Plugin::of(object);
    return self && process ? self->process(*process) : clap::PROCESS_CONTINUE;
}

const void* CLAP_ABI pluginGetExtension(const clap::plugin* object, const char* id) {
    const Plugin* self = Plugin::of(object);
    // The ID is tested here because extension hands it straight to strcmp.
    return self && id ? self->extension(id) : nullptr;
}

void CLAP_ABI pluginOnMainThread(const clap::plugin*) {}

// One port in each direction, so the direction flag makes no difference; audioPortsGet accepts
// index 0 alone to match.
uint32_t CLAP_ABI audioPortsCount(const clap::plugin* object, bool) { return Plugin::of(object) ? 1 : 0; }

bool CLAP_ABI audioPortsGet(const clap::plugin* object, uint32_t index, bool isInput, clap::audio_port_info* info) {
    if (!Plugin::of(object) || !info || index != 0) return false;
    *info = clap::audio_port_info{};
    info->id = 0;
    // One less than the array's size leaves room for the terminator.
    copyText(info->name, isInput ? "Stereo In" : "Stereo Out", clap::NAME_SIZE - 1);
    info->flags = clap::AUDIO_PORT_IS_MAIN | clap::AUDIO_PORT_SUPPORTS_64BITS;
    info->channel_count = 2;
    info->port_type = clap::PORT_STEREO;
    // Pairs the port with port 0 of the other direction, so the host may pass the same buffers for
    // input and output.
    info->in_place_pair = 0;
    return true;
}

const clap::plugin_audio_ports kAudioPorts = {audioPortsCount, audioPortsGet};

uint32_t CLAP_ABI paramsCount(const clap::plugin* object) { return Plugin::of(object) ? kParamCount : 0; }

bool CLAP_ABI paramsGetInfo(const clap::plugin* object, uint32_t index, clap::param_info* info) {
    const Plugin* self = Plugin::of(object);
    return self && info && self->paramInfo(index, *info);
}

bool CLAP_ABI paramsGetValue(const clap::plugin* object, clap::id id, double* value) {
    const Plugin* self = Plugin::of(object);
    return self && value && self->paramValue(id, *value);
}

bool CLAP_ABI paramsValueToText(const clap::plugin* object, clap::id id, double value, char* text, uint32_t capacity) {
    const Plugin* self = Plugin::of(object);
    // A zero capacity must stop here: valueToText subtracts one from it, and the unsigned result
    // would wrap to a huge length.
    return self && text && capacity > 0 && self->valueToText(id, value, text, capacity);
}

bool CLAP_ABI paramsTextToValue(const clap::plugin* object, clap::id id, const char* text, double* value) {
    const Plugin* self = Plugin::of(object);
    return self && text && value && self->textToValue(id, text, *value);
}

void CLAP_ABI paramsFlush(const clap::plugin* object, const clap::input_events* in, const clap::output_events* out) {
    if (Plugin* self = Plugin::of(object)) self->flush(in, out);
}

// The function tables are filled by position, so the entries must keep the order of CLAP's struct
// members.
const clap::plugin_params kParams = {paramsCount,       paramsGetInfo,     paramsGetValue,
                                     paramsValueToText, paramsTextToValue, paramsFlush};

bool CLAP_ABI stateSave(const clap::plugin* object, const clap::ostream* stream) {
    Plugin* self = Plugin::of(object);
    return self && stream && self->save(*stream);
}

bool CLAP_ABI stateLoad(const clap::plugin* object, const clap::istream* stream) {
    Plugin* self = Plugin::of(object);
    return self && stream && self->load(*stream);
}

const clap::plugin_state kState = {stateSave, stateLoad};

// Fixed at every setting, so there is never a latency change to announce.
uint32_t CLAP_ABI latencyGet(const clap::plugin*) { return EffectCore::kLatencyFrames; }

const clap::plugin_latency kLatency = {latencyGet};

// Silence in gives silence out after the latency: no tail to speak of.
uint32_t CLAP_ABI tailGet(const clap::plugin*) { return 0; }

const clap::plugin_tail kTail = {tailGet};

// False tells the host that it may render faster than real time.
bool CLAP_ABI renderHasHardRealtimeRequirement(const clap::plugin*) { return false; }

bool CLAP_ABI renderSet(const clap::plugin* object, clap::plugin_render_mode mode) {
    Plugin* self = Plugin::of(object);
    return self && self->setRenderMode(mode);
}

const clap::plugin_render kRender = {renderHasHardRealtimeRequirement, renderSet};

bool CLAP_ABI guiIsApiSupported(const clap::plugin* object, const char* api, bool floating) {
    return Plugin::of(object) && Plugin::apiSupported(api, floating);
}

bool CLAP_ABI guiGetPreferredApi(const clap::plugin* object, const char** api, bool* floating) {
    if (!Plugin::of(object) || !api || !floating) return false;
    *api = kWindowApi;
    *floating = false;
    return true;
}

bool CLAP_ABI guiCreate(const clap::plugin* object, const char* api, bool floating) {
    Plugin* self = Plugin::of(object);
    return self && self->createGui(api, floating);
}

void CLAP_ABI guiDestroy(const clap::plugin* object) {
    if (Plugin* self = Plugin::of(object)) self->destroyGui();
}

bool CLAP_ABI guiSetScale(const clap::plugin* object, double scale) {
    Plugin* self = Plugin::of(object);
    return self && self->setGuiScale(scale);
}

bool CLAP_ABI guiGetSize(const clap::plugin* object, uint32_t* width, uint32_t* height) {
    const Plugin* self = Plugin::of(object);
    if (!self || !width || !height) return false;
    self->guiSize(*width, *height);
    return true;
}

// The host cannot drag the size: the scale and the user's zoom choose it.
bool CLAP_ABI guiCanResize(const clap::plugin*) { return false; }

bool CLAP_ABI guiGetResizeHints(const clap::plugin* object, clap::gui_resize_hints* hints) {
    const Plugin* self = Plugin::of(object);
    if (!self || !hints) return false;
    uint32_t width = 0, height = 0;
    // The present size doubles as the aspect ratio: an 800 by 600 editor reports 800 to 600, with
    // resizing switched off in both directions.
    self->guiSize(width, height);
    *hints = clap::gui_resize_hints{false, false, true, width, height};
    return true;
}

// Whatever the host proposes is replaced by the editor's own size. For an 800 by 600 editor, a
// proposal of 1000 by 700 comes back as 800 by 600, which guiSetSize then accepts.
bool CLAP_ABI guiAdjustSize(const clap::plugin* object, uint32_t* width, uint32_t* height) {
    return guiGetSize(object, width, height);
}

// Resizes nothing: it agrees only to the size the editor already has.
bool CLAP_ABI guiSetSize(const clap::plugin* object, uint32_t width, uint32_t height) {
    const Plugin* self = Plugin::of(object);
    if (!self) return false;
    uint32_t ownWidth = 0, ownHeight = 0;
    self->guiSize(ownWidth, ownHeight);
    return width == ownWidth && height == ownHeight;
}

bool CLAP_ABI guiSetParent(const clap::plugin* object, const clap::window* window) {
    Plugin* self = Plugin::of(object);
    return self && window && self->setParent(*window);
}

// Only embedded windows: nothing floats.
bool CLAP_ABI guiSetTransient(const clap::plugin*, const clap::window*) { return false; }

void CLAP_ABI guiSuggestTitle(const clap::plugin*, const char*) {}

// The window shows from set_parent on; showing and hiding follow the host's window.
bool CLAP_ABI guiShow(const clap::plugin* object) {
    const Plugin* self = Plugin::of(object);
    return self && self->guiOpen();
}

bool CLAP_ABI guiHide(const clap::plugin* object) {
    const Plugin* self = Plugin::of(object);
    return self && self->guiOpen();
}

const clap::plugin_gui kGui = {guiIsApiSupported, guiGetPreferredApi, guiCreate,       guiDestroy,
                               guiSetScale,       guiGetSize,         guiCanResize,    guiGetResizeHints,
                               guiAdjustSize,     guiSetSize,         guiSetParent,    guiSetTransient,
                               guiSuggestTitle,   guiShow,            guiHide};

void CLAP_ABI timerOnTimer(const clap::plugin* object, clap::id timer) {
    if (Plugin* self = Plugin::of(object)) self->onTimer(timer);
}

const clap::plugin_timer_support kTimerSupport = {timerOnTimer};

void CLAP_ABI fdOnFd(const clap::plugin* object, int fd, clap::posix_fd_flags) {
    if (Plugin* self = Plugin::of(object)) self->onFd(fd);
}

const clap::plugin_posix_fd_support kPosixFdSupport = {fdOnFd};

#ifdef _WIN32
// The timer's ID is the plugin's own address, set in setParent, so no lookup table is needed. The
// timer must therefore be stopped before the plugin is deleted, which destroyGui does.
void CALLBACK idleTimer(HWND, UINT, UINT_PTR id, DWORD) { reinterpret_cast<Plugin*>(id)->idle(); }
#endif

// The null entry ends the list for the host.
const char* const kFeatures[] = {"audio-effect", "compressor", "stereo", nullptr};

}  // namespace

const clap::plugin_descriptor kDescriptor = {clap::VERSION_DECLARED, kClapPluginId, kPluginName,
                                             kVendorName,            kVendorUrl,    kManualUrl,
                                             kSupportUrl,            kVersion,      kPluginDescription,
                                             kFeatures};

// Only stores the host pointer: CLAP does not allow get_extension before init, so the lookups wait
// until then.
Plugin::Plugin(const clap::host* host) : CoreEditorBridge(core), host(host) {
    // The plugin's own address goes in as plugin_data, the field that Plugin::of reads back.
    clapObject = clap::plugin{&kDescriptor,       this,
                              pluginInit,         pluginDestroy,
                              pluginActivate,     pluginDeactivate,
                              pluginStartProcessing, pluginStopProcessing,
                              pluginReset,        pluginProcess,
                              pluginGetExtension, pluginOnMainThread};
    gui = std::make_unique<PeltaGUI>(*static_cast<EditorEffect*>(this));
    // Comes after the editor is made, because parameterChanged uses gui without a null test.
    core.setListener(this);
}

Plugin::~Plugin() {
    // First stops the host's timer and descriptor callbacks and closes the window. The listener is
    // then removed before the editor is freed, so the core cannot call into a deleted one.
    destroyGui();
    core.setListener(nullptr);
    gui.reset();
}

// The reverse of what the constructor stored. The cast is unchecked, so plugin_data must hold a
// Plugin or null.
Plugin* Plugin::of(const clap::plugin* object) {
    return object ? static_cast<Plugin*>(object->plugin_data) : nullptr;
}

bool Plugin::init() {
    // A repeated call succeeds without asking the host again.
    if (initialized) return true;
    initialized = true;
    // Any of these tables can come back null. Each use tests both the table and the function it
    // needs, so a missing extension only switches off its feature.
    hostParams = hostExtension<clap::host_params>(host, clap::EXT_PARAMS);
    hostLog = hostExtension<clap::host_log>(host, clap::EXT_LOG);
    hostThreadCheck = hostExtension<clap::host_thread_check>(host, clap::EXT_THREAD_CHECK);
    hostTimers = hostExtension<clap::host_timer_support>(host, clap::EXT_TIMER_SUPPORT);
#ifndef _WIN32
    hostFds = hostExtension<clap::host_posix_fd_support>(host, clap::EXT_POSIX_FD_SUPPORT);
#endif
    hostGui = hostExtension<clap::host_gui>(host, clap::EXT_GUI);
    // The user's zoom asks the host for the window's new size.
    gui->setResizeRequest([this](int32_t width, int32_t height) {
        // The result is false when the host offers no resizing as well as when it refuses the
        // size.
        return hostGui && hostGui->request_resize &&
               hostGui->request_resize(host, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    });
    return true;
}

bool Plugin::activate(double sampleRate) {
    // Tested before anything is touched, so a refused rate leaves the core and the active flag as
    // they were.
    if (!EffectCore::acceptsSampleRate(sampleRate)) {
        log(clap::LOG_HOST_MISBEHAVING, "activate: a sample rate Pelta cannot run at");
        return false;
    }
    core.setSampleRate(sampleRate);
    core.reset();
    active = true;
    return true;
}

void Plugin::deactivate() { active = false; }

// Blocks need no bracket of their own: starting only asks for an activation.
bool Plugin::startProcessing() { return active; }

void Plugin::stopProcessing() {}

void Plugin::reset() { core.reset(); }

// Takes the lock, applies the events in step with the audio and then reports outgoing changes. It
// returns PROCESS_CONTINUE whatever the block holds, so the host is not told that it may let the
// plugin sleep.
clap::process_status Plugin::process(const clap::process& data) {
    // The lock is held once for the whole block: its changes and its audio.
    EffectCore::Block block(core);
    // Relaxed order is enough, since the flag stands alone and guards no other data. It is read
    // once, so the mode cannot change within a block.
    block.setOffline(offline.load(std::memory_order_relaxed));
    // Positions are signed and kNoFurtherChange marks "no more events", so the length is held
    // below that mark. This also keeps the cast from unsigned in range.
    const int32_t frames = data.frames_count > static_cast<uint32_t>(kNoFurtherChange - 1)
                               ? kNoFurtherChange - 1
                               : static_cast<int32_t>(data.frames_count);
    const clap::input_events* in = data.in_events;
    // An absent list or one lacking a function counts as empty, so the code below does not touch
    // it.
    const uint32_t events = in && in->size && in->get ? in->size(in) : 0;
    uint32_t nextEvent = 0;
    // Each change applies at its frame; the host sorts them by time, and one out
    // of order applies where it is met.
    const auto applyDue = [&](int32_t position) {
        // Applies the events due at or before the position, then returns the time of the next one
        // without consuming it. With events at 0, 64, 64 and 100, a call at 0 applies the first
        // and returns 64; a call at 64 applies two and returns 100.
        while (nextEvent < events) {
            const clap::event_header* event = in->get(in, nextEvent);
            // The unsigned time is widened so that it compares by value with the signed position.
            // A null event falls through to applyEvent, which ignores it, and is still counted so
            // the loop moves on.
            if (event && static_cast<int64_t>(event->time) > position) return static_cast<int32_t>(event->time);
            applyEvent(block, event);
            ++nextEvent;
        }
        return kNoFurtherChange;
    };
    // The output decides the sample type, and float wins when both pointers are set. The input is
    // then read in the same type, so an input that has only the other one is treated as missing.
    const bool doubles = data.audio_outputs && data.audio_outputs_count > 0 && !data.audio_outputs[0].data32 &&
                         data.audio_outputs[0].data64;
    runSplitAtChanges(frames, applyDue, [&](int32_t from, int32_t to) {
        if (doubles)
            processAudio<double>(block, data, from, to);
        else
            processAudio<float>(block, data, from, to);
    });
    // Runs after the events, so a program change in this block is announced in this same call.
    sendOutgoing(data.out_events);
    return clap::PROCESS_CONTINUE;
}

template <typename Sample>
void Plugin::processAudio(EffectCore::Block& block, const clap::process& data, int32_t from, int32_t to) {
    // Without a usable stereo output there is nothing to render into, but the block's events have
    // still been applied.
    Sample** out = stereoChannels<Sample>(data.audio_outputs, data.audio_outputs_count);
    if (!out) return;
    // The range runs from the first frame up to but not including the second: 100 to 256 starts at
    // sample 100 and covers 156 frames.
    Sample* const outputs[2] = {out[0] + from, out[1] + from};
    // The inputs start out pointing at the outputs. If there is no input port, the zeros written
    // there serve as the silent input.
    const Sample* inputs[2] = {outputs[0], outputs[1]};
    if (Sample** in = stereoChannels<Sample>(data.audio_inputs, data.audio_inputs_count)) {
        inputs[0] = in[0] + from;
        inputs[1] = in[1] + from;
    } else {
        // No input port: the effect hears silence.
        for (int32_t i = 0; i < to - from; ++i) outputs[0][i] = outputs[1][i] = Sample(0);
    }
    block.process(inputs, outputs, to - from);
}

// Lets through only core parameter values. The space is checked along with the type because type
// numbers have meaning only within their space, and the size is checked before the cast so that a
// shorter event is not read past its end.
void Plugin::applyEvent(EffectCore::Block& block, const clap::event_header* event) {
    if (!event || event->space_id != clap::CORE_EVENT_SPACE_ID || event->type != clap::EVENT_PARAM_VALUE ||
        event->size < sizeof(clap::event_param_value))
        return;
    // A monophonic effect: note, port, channel and key do not matter.
    const auto* change = reinterpret_cast<const clap::event_param_value*>(event);
    applyPlain(block, change->param_id, change->value);
}

// The caller's block already holds the core's lock. The ID decides between a program change and a
// single parameter, and unknown IDs are dropped.
void Plugin::applyPlain(EffectCore::Block& block, clap::id id, double plain) {
    // NaN would slip through the clamping in programAt and reach an undefined cast.
    if (std::isnan(plain)) return;
    if (id == kProgramParamId) {
        const int32_t program = programAt(plain);
        // A host that repeats the current program does not load it again, which would overwrite
        // edits made since.
        if (program == core.currentProgram()) return;
        block.setProgram(program);
        // Every value moved, none by the host's hand.
        announceAll.store(true, std::memory_order_relaxed);
        return;
    }
    const int32_t index = indexOf(id);
    if (index >= 0) setParameterIfChanged(core, block, index, normalizedForPlain(definitionOf(index), plain));
}

// Handles parameter traffic without audio. Event times are ignored, so changes apply in list
// order.
void Plugin::flush(const clap::input_events* in, const clap::output_events* out) {
    {
        // The inner scope releases the lock before anything is pushed to the host.
        EffectCore::Block block(core);
        const uint32_t events = in && in->size && in->get ? in->size(in) : 0;
        for (uint32_t i = 0; i < events; ++i) applyEvent(block, in->get(in, i));
    }
    sendOutgoing(out);
}

// The producing side of a ring queue with one writer and one reader. Both counters run freely and
// are reduced to a slot only on access. Their unsigned difference gives the fill level even across
// a wrap: an end of 2 and a start of 4294967290 make 8. The slots continue smoothly over that wrap
// only if kOutgoingCapacity divides 2 to the power of 32.
void Plugin::queueOutgoing(uint16_t type, int32_t index) {
    if (index < 0 || index >= kNumRealParameters) return;
    const uint32_t end = outgoingEnd.load(std::memory_order_relaxed);
    // A host that never processes nor flushes misses the news past the queue's
    // end; the values themselves are the core's, and get_value reads them.
    if (end - outgoingStart.load(std::memory_order_acquire) >= kOutgoingCapacity) return;
    // The value is taken from the core at this moment, so the core must be updated before
    // queueing. Gesture entries carry it too, but sendOutgoing does not use it for them.
    outgoing[end % kOutgoingCapacity] = {type, static_cast<clap::id>(index), plainOf(core.parameter(index))};
    // The release store follows the write to the slot and pairs with the acquire in sendOutgoing:
    // a reader that sees the new end also sees the entry.
    outgoingEnd.store(end + 1, std::memory_order_release);
}

// The consuming side. The queue is emptied even when the host gives no way to push, in which case
// the entries are dropped.
void Plugin::sendOutgoing(const clap::output_events* out) {
    const bool canPush = out && out->try_push;
    const uint32_t end = outgoingEnd.load(std::memory_order_acquire);
    for (uint32_t at = outgoingStart.load(std::memory_order_relaxed); at != end; ++at) {
        const Outgoing& change = outgoing[at % kOutgoingCapacity];
        if (canPush) {
            if (change.type == clap::EVENT_PARAM_VALUE) {
                pushValue(*out, change.param, change.value);
            } else {
                clap::event_param_gesture event{};
                event.header = {sizeof event, 0, clap::CORE_EVENT_SPACE_ID, change.type, 0};
                event.param_id = change.param;
                out->try_push(out, &event.header);
            }
        }
        // Advanced only once the entry has been used, because change refers into the ring and the
        // writer may refill the slot after this store.
        outgoingStart.store(at + 1, std::memory_order_release);
    }
    // Without an output the flag is left set, and a later call makes the announcement. The
    // exchange reads and clears in one step, so a program change that arrives during the loop
    // below is kept for the next call.
    if (!canPush || !announceAll.exchange(false, std::memory_order_relaxed)) return;
    for (int32_t index = 0; index < kNumRealParameters; ++index)
        pushValue(*out, static_cast<clap::id>(index), plainOf(core.parameter(index)));
}

const void* Plugin::extension(const char* id) const {
    if (std::strcmp(id, clap::EXT_AUDIO_PORTS) == 0) return &kAudioPorts;
    if (std::strcmp(id, clap::EXT_PARAMS) == 0) return &kParams;
    if (std::strcmp(id, clap::EXT_STATE) == 0) return &kState;
    if (std::strcmp(id, clap::EXT_LATENCY) == 0) return &kLatency;
    if (std::strcmp(id, clap::EXT_TAIL) == 0) return &kTail;
    if (std::strcmp(id, clap::EXT_RENDER) == 0) return &kRender;
    if (std::strcmp(id, clap::EXT_GUI) == 0) return &kGui;
    // Offered in every build, though only the builds outside Windows register a host timer; on
    // Windows the editor uses a system timer.
    if (std::strcmp(id, clap::EXT_TIMER_SUPPORT) == 0) return &kTimerSupport;
#ifndef _WIN32
    if (std::strcmp(id, clap::EXT_POSIX_FD_SUPPORT) == 0) return &kPosixFdSupport;
#endif
    return nullptr;
}

// The real parameters come first, with their index as their ID. The program follows them as one
// more entry with an ID of its own.
bool Plugin::paramInfo(uint32_t index, clap::param_info& info) const {
    if (index >= kParamCount) return false;
    info = clap::param_info{};
    if (index == static_cast<uint32_t>(kNumRealParameters)) {
        info.id = kProgramParamId;
        info.flags = clap::PARAM_IS_STEPPED | clap::PARAM_IS_AUTOMATABLE;
        copyText(info.name, "Program", clap::NAME_SIZE - 1);
        info.min_value = 0;
        // Programs are numbered from 0, so the top value is one less than their count.
        info.max_value = kNumPrograms - 1;
        info.default_value = 0;
        return true;
    }
    const int32_t parameter = static_cast<int32_t>(index);
    const ParameterDefinition& d = definitionOf(parameter);
    info.id = index;
    info.flags = clap::PARAM_IS_AUTOMATABLE | (d.valueNames ? uint32_t(clap::PARAM_IS_STEPPED) : 0u);
    copyText(info.name, d.name, clap::NAME_SIZE - 1);
    info.min_value = d.min;
    info.max_value = d.max;
    // The default is the first factory program's value, not a field of the definition. Programs
    // hold normalized values, so a scratch parameter turns this one into the plain value the host
    // expects.
    ParameterInfo initial(d);
    initial.setNormalized(kFactoryPrograms[0].values[parameter]);
    info.default_value = plainOf(initial);
    return true;
}

bool Plugin::paramValue(clap::id id, double& value) const {
    if (id == kProgramParamId) {
        value = core.currentProgram();
        return true;
    }
    const int32_t index = indexOf(id);
    if (index < 0) return false;
    value = plainOf(core.parameter(index));
    return true;
}

bool Plugin::valueToText(clap::id id, double value, char* text, uint32_t capacity) const {
    // Refused before programAt could cast it.
    if (std::isnan(value)) return false;
    // Large enough for either a program name or a parameter's text, with the terminator.
    char shown[kProgramNameChars + kParameterTextChars + 1];
    if (id == kProgramParamId) {
        core.programNameIndexed(programAt(value), shown);
    } else {
        const int32_t index = indexOf(id);
        if (index < 0) return false;
        // A scratch parameter formats the value, since the host can ask about one that is not in
        // force; the core stays as it is.
        ParameterInfo probe(definitionOf(index));
        probe.setNormalized(normalizedForPlain(definitionOf(index), value));
        probe.displayText(shown);
    }
    copyText(text, shown, capacity - 1);
    return true;
}

bool Plugin::textToValue(clap::id id, const char* text, double& value) const {
    if (id == kProgramParamId) {
        // Names must match exactly, including case, and the first match wins: if programs 2 and 7
        // share a name, the text gives 2.
        for (int32_t p = 0; p < kNumPrograms; ++p) {
            char name[kProgramNameChars + 1];
            core.programNameIndexed(p, name);
            if (std::strcmp(name, text) == 0) {
                value = p;
                return true;
            }
        }
        return false;
    }
    const int32_t index = indexOf(id);
    if (index < 0) return false;
    // Parsed into a local, so the caller's value is untouched when the text is not understood.
    double plain = 0;
    if (!plainForText(definitionOf(index), text, plain)) return false;
    value = plain;
    return true;
}

bool Plugin::save(const clap::ostream& stream) {
    // A call from the wrong thread is only reported; the save goes ahead.
    if (!onMainThread()) log(clap::LOG_HOST_MISBEHAVING, "state save off the main thread");
    // The snapshot is taken whole before it is written, so a slow stream does not mix old and new
    // values. The cast is there because the callback takes a plain pointer; writeCall makes it
    // const again.
    return state_codec::writeState(writeCall, const_cast<clap::ostream*>(&stream), core.snapshot());
}

bool Plugin::load(const clap::istream& stream) {
    if (!onMainThread()) log(clap::LOG_HOST_MISBEHAVING, "state load off the main thread");
    // The state is read completely into a local and restored only if that succeeds, so a broken or
    // cut-off stream does not reach the core.
    EffectCore::Snapshot snapshot;
    if (!state_codec::readState(readCall, const_cast<clap::istream*>(&stream), snapshot) || !core.restore(snapshot))
        return false;
    // The host did not set these values: it reads them again.
    if (hostParams && hostParams->rescan) hostParams->rescan(host, clap::PARAM_RESCAN_VALUES);
    return true;
}

bool Plugin::setRenderMode(clap::plugin_render_mode mode) {
    // An unknown mode is refused and the previous one stays in force.
    if (mode != clap::RENDER_REALTIME && mode != clap::RENDER_OFFLINE) return false;
    // The offline process level: Render8x applies from the next block on.
    offline.store(mode == clap::RENDER_OFFLINE, std::memory_order_relaxed);
    return true;
}

bool Plugin::apiSupported(const char* api, bool floating) {
    return api && !floating && std::strcmp(api, kWindowApi) == 0;
}

// Only marks the editor as created: the object exists from the constructor on, and the window
// opens in setParent. A second call without destroyGui in between is refused.
bool Plugin::createGui(const char* api, bool floating) {
    if (!apiSupported(api, floating) || guiCreated) return false;
    guiCreated = true;
    return true;
}

// Undoes createGui and setParent, and does nothing when no editor was created, so the destructor
// can call it at any time.
void Plugin::destroyGui() {
    if (!guiCreated) return;
    if (timerRegistered && hostTimers && hostTimers->unregister_timer) hostTimers->unregister_timer(host, timerId);
    timerRegistered = false;
    // Done before the editor closes, while the descriptor still belongs to its open connection.
    if (registeredFd >= 0 && hostFds && hostFds->unregister_fd) hostFds->unregister_fd(host, registeredFd);
    registeredFd = -1;
#ifdef _WIN32
    // Harmless when the host destroyed its window first: the timer went with it.
    if (parentWindow) KillTimer(static_cast<HWND>(parentWindow), reinterpret_cast<UINT_PTR>(this));
#endif
    parentWindow = nullptr;
    gui->close();
    guiCreated = false;
}

bool Plugin::setGuiScale(double scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale)) return false;
    const double before = gui->getHostScale();
    const bool resized = gui->setHostScale(scale);
    // A closed editor needs no request, as the new size simply shows in guiSize. An open one is
    // already scaled when its size is read here, so the host is asked for the new size. If it
    // refuses a step from 1 to 2, the scale returns to 1 and the call fails.
    if (resized && gui->isOpen()) {
        uint32_t width = 0, height = 0;
        guiSize(width, height);
        if (!hostGui || !hostGui->request_resize || !hostGui->request_resize(host, width, height)) {
            gui->setHostScale(before);
            return false;
        }
    }
    // Honoured where the window is drawn at it, unless the user's zoom rules.
    return gui->getScale() == scale || PeltaGUI::getUserZoom() > 0;
}

void Plugin::guiSize(uint32_t& width, uint32_t& height) const {
    const CRect& rect = gui->getRect();
    width = static_cast<uint32_t>(rect.width());
    height = static_cast<uint32_t>(rect.height());
}

bool Plugin::setParent(const clap::window& window) {
    // The window handle is a union, and api tells which member is valid, so it is tested before
    // either is read.
    if (!guiCreated || !window.api || std::strcmp(window.api, kWindowApi) != 0) return false;
#ifdef _WIN32
    void* parent = window.win32;
#else
    // An X11 window is a number, not a pointer; it is widened first so that it fits the pointer
    // type open takes.
    void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window.x11));
#endif
    if (!parent || gui->isOpen()) return false;
    // On failure nothing has been registered and the editor still counts as created, so the host
    // can try again.
    if (!gui->open(parent)) return false;
    parentWindow = parent;
#ifdef _WIN32
    // The window and the plugin's address together identify the timer, and KillTimer in destroyGui
    // must be given the same pair.
    SetTimer(static_cast<HWND>(parent), reinterpret_cast<UINT_PTR>(this), kIdleMilliseconds, idleTimer);
#else
    // The host's timer paints the meters; the X connection's descriptor, where
    // the host watches it, brings input at once.
    clap::id id = 0;
    // The separate flag records success, because the ID alone cannot show whether a timer exists.
    // A refusal does not fail the call: the window stays open without timed passes.
    if (hostTimers && hostTimers->register_timer && hostTimers->register_timer(host, kIdleMilliseconds, &id)) {
        timerRegistered = true;
        timerId = id;
    }
    // -1 stands for no descriptor, in keeping with registeredFd, and skips the registration.
    const int fd = gui->getFrame() ? gui->getFrame()->getEventDescriptor() : -1;
    if (fd >= 0 && hostFds && hostFds->register_fd && hostFds->register_fd(host, fd, clap::POSIX_FD_READ))
        registeredFd = fd;
#endif
    return true;
}

void Plugin::onTimer(clap::id timer) {
    // Ignores a tick for any timer other than the one registered, including one that arrives after
    // destroyGui.
    if (timerRegistered && timer == timerId) idle();
}

void Plugin::onFd(int fd) {
    if (fd >= 0 && fd == registeredFd) idle();
}

// Shared by the Windows timer, the host's timer and the descriptor, and harmless while no window
// is open.
void Plugin::idle() {
    if (guiCreated && gui->isOpen()) gui->idle();
}

// Needed when the host is not processing: without the request, queued edits would wait for the
// next block.
void Plugin::requestFlush() const {
    if (hostParams && hostParams->request_flush) hostParams->request_flush(host);
}

bool Plugin::onMainThread() const {
    // A host without the thread check gets the benefit of the doubt, so it is not accused of
    // misbehaving.
    return !hostThreadCheck || !hostThreadCheck->is_main_thread || hostThreadCheck->is_main_thread(host);
}

void Plugin::log(clap::log_severity severity, const char* message) const {
    if (hostLog && hostLog->log) hostLog->log(host, severity, message);
}

// Reaches the editor object whether or not its window is open, since it lives as long as the
// plugin.
void Plugin::parameterChanged(int32_t index, float value) { gui->setParameter(index, value); }

// The editor's gestures reach the host as events of the next process or flush.
void Plugin::beginGesture(int32_t index) {
    queueOutgoing(clap::EVENT_PARAM_GESTURE_BEGIN, index);
    requestFlush();
}

void Plugin::changeParameter(int32_t index, float value) {
    // The core comes first because queueOutgoing reads the value back from it; the other way
    // round, the host would be sent the old one.
    core.setParameter(index, value);
    queueOutgoing(clap::EVENT_PARAM_VALUE, index);
    requestFlush();
}

// Goes through the same queue as the start and the values, so the host receives them in the order
// they were made.
void Plugin::endGesture(int32_t index) {
    queueOutgoing(clap::EVENT_PARAM_GESTURE_END, index);
    requestFlush();
}

}  // namespace pelta_clap
