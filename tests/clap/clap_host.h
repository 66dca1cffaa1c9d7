/*
 * Runs a CLAP plug-in inside the test process, with each call made directly on the calling thread.
 * The Host constructor loads the library, initializes its entry and fills the host table; create()
 * then makes an instance, and activating it is left to the test. The callbacks are static
 * functions that find their Host through host_data and note in its record what they were asked.
 * Events supplies parameter changes to process(), and Output keeps what the plug-in sends back.
 * Teardown goes instance, entry, library, since each needs the next one still in place.
 */
#pragma once
// A small CLAP host for the tests: loads a .clap file, creates its plug-in with a
// host that offers params, log, thread-check, timer and fd support and records
// what the plug-in asks of them, and runs blocks with events.
#ifdef _WIN32
#include "windows_api.h"
#else
#include <dlfcn.h>
#endif

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "clap_abi.h"

namespace clap_test {

// Written by the host callbacks and read by the tests, except for the two flags at the end, which
// a test sets to steer the answers. Nothing resets the counters, so they run on across create()
// and destroy().
struct HostRecord {
    int rescans = 0;
    uint32_t lastRescanFlags = 0;
    int flushRequests = 0;
    int logs = 0;
    int timersRegistered = 0;
    int timersUnregistered = 0;
    int fdsRegistered = 0;
    int fdsUnregistered = 0;
    int fd = -1;  // the descriptor last registered
    std::vector<std::pair<uint32_t, uint32_t>> resizesAsked;
    // The answer to a resize request; the request is recorded whichever way it goes.
    bool acceptResize = true;
    // Looked at on every extension query, so a test that wants a bare host clears it before
    // create().
    bool offerExtensions = true;
};

// An event list over a vector of parameter values.
struct Events {
    std::vector<clap::event_param_value> values;

    // The list as a host hands it over; valid while this object does not move.
    const clap::input_events* view() {
        // Refilled on every call, so an Events that was copied or moved, for instance into a
        // vector, points at itself again once view() is called at its final address.
        list = {this, size, get};
        return &list;
    }

    // Appends in call order without sorting; time is the frame offset within the block. The cookie
    // stays null, so the plug-in has to find the parameter by its id.
    void add(uint32_t time, clap::id id, double value) {
        clap::event_param_value e{};
        e.header = {sizeof e, time, clap::CORE_EVENT_SPACE_ID, clap::EVENT_PARAM_VALUE, 0};
        e.param_id = id;
        e.note_id = 0;  // as Qtractor sends them
        e.port_index = 0;
        // -1 is the wildcard for channel and key: the value is meant for the whole parameter.
        e.channel = -1;
        e.key = -1;
        e.value = value;
        values.push_back(e);
    }
    static uint32_t CLAP_ABI size(const clap::input_events* l) {
        return static_cast<uint32_t>(static_cast<Events*>(l->ctx)->values.size());
    }
    static const clap::event_header* CLAP_ABI get(const clap::input_events* l, uint32_t i) {
        auto& v = static_cast<Events*>(l->ctx)->values;
        // The header is the event's first member, so the plug-in can cast this pointer back to the
        // full event once it has seen the type. It stays valid until add() makes the vector grow.
        return i < v.size() ? &v[i].header : nullptr;
    }

private:
    clap::input_events list{};
};

// What the plug-in pushes, as copies.
struct Output {
    std::vector<std::vector<uint8_t>> events;
    // Holds this object's address, so an Output has to stay where it was built.
    clap::output_events list{this, push};

    static bool CLAP_ABI push(const clap::output_events* l, const clap::event_header* e) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(e);
        // Copies as many bytes as the header claims, because event sizes differ and the plug-in's
        // event need not outlive the call.
        static_cast<Output*>(l->ctx)->events.emplace_back(bytes, bytes + e->size);
        return true;
    }
    const clap::event_header& header(size_t i) const {
        return *reinterpret_cast<const clap::event_header*>(events[i].data());
    }
    // Meaningful only for an event whose header type is EVENT_PARAM_VALUE; check header(i) first.
    const clap::event_param_value& value(size_t i) const {
        return *reinterpret_cast<const clap::event_param_value*>(events[i].data());
    }
};

class Host {
public:
    // Reports no error itself: a failure at any step leaves factory null, which makes create()
    // return false.
    explicit Host(const char* path) {
#ifdef _WIN32
        library = LoadLibraryA(path);
        if (!library) return;
        entry = reinterpret_cast<const clap::plugin_entry*>(GetProcAddress(library, "clap_entry"));
#else
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test;
        // RTLD_LOCAL keeps the module's symbols from serving other libraries.
        library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        entry = static_cast<const clap::plugin_entry*>(dlsym(library, "clap_entry"));
#endif
        if (!entry || !entry->init(path)) return;
        factory = static_cast<const clap::plugin_factory*>(entry->get_factory(clap::PLUGIN_FACTORY_ID));
        host.clap_version = clap::VERSION_DECLARED;
        // The way back from the static callbacks to this object, so a Host must not move once
        // constructed.
        host.host_data = this;
        host.name = "clap-test-host";
        host.vendor = "";
        host.url = "";
        host.version = "1";
        host.get_extension = getExtension;
        host.request_restart = request;
        host.request_process = request;
        host.request_callback = request;
    }
    ~Host() {
        destroy();
        if (entry) entry->deinit();
        if (!unload) return;
#ifdef _WIN32
        if (library) FreeLibrary(library);
#else
        if (library) dlclose(library);
#endif
    }

    // A fresh, initialized instance; false when the factory would not make one.
    bool create() {
        // Drops the previous instance first. Extension tables a test fetched from it should be
        // fetched again.
        destroy();
        if (!factory) return false;
        plugin = factory->create_plugin(factory, &host, "pelta-audio.pelta");
        // When init fails the pointer is kept, and the next destroy() releases the instance.
        return plugin && plugin->init(plugin);
    }
    void destroy() {
        if (plugin) plugin->destroy(plugin);
        // Makes a second call harmless, as when a test destroys the instance and ~Host does so
        // again.
        plugin = nullptr;
    }
    template <typename Table>
    const Table* extension(const char* id) const {
        // The cast is unchecked: Table has to be the type that belongs to id, and an instance must
        // exist.
        return static_cast<const Table*>(plugin->get_extension(plugin, id));
    }

    // One float block, in place or not, with the events given.
    void process(float* left, float* right, uint32_t frames, Events* events = nullptr, Output* out = nullptr,
                 float* inLeft = nullptr, float* inRight = nullptr) {
        float* outChannels[2] = {left, right};
        // Without separate inputs both sides share the same pointers, which is in-place
        // processing.
        float* inChannels[2] = {inLeft ? inLeft : left, inRight ? inRight : right};
        clap::audio_buffer in{};
        in.data32 = inChannels;
        in.channel_count = 2;
        clap::audio_buffer outBuffer{};
        outBuffer.data32 = outChannels;
        outBuffer.channel_count = 2;
        // Empty substitutes, so the plug-in gets valid lists even when the test passes none. They
        // live on the stack, which suffices because process() returns before they go.
        Events none;
        Output ignored;
        clap::process p{};
        // -1 says that no steady time is available.
        p.steady_time = -1;
        p.frames_count = frames;
        p.audio_inputs = &in;
        p.audio_outputs = &outBuffer;
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        p.in_events = events ? events->view() : none.view();
        p.out_events = out ? &out->list : &ignored.list;
        plugin->process(plugin, &p);
    }

    clap::host host{};
    HostRecord record;
    // False keeps the library loaded past the host's end.
    bool unload = true;
    const clap::plugin_entry* entry = nullptr;
    const clap::plugin_factory* factory = nullptr;
    const clap::plugin* plugin = nullptr;

private:
    static Host& of(const clap::host* h) { return *static_cast<Host*>(h->host_data); }
    static void CLAP_ABI request(const clap::host*) {}
    static void CLAP_ABI rescan(const clap::host* h, uint32_t flags) {
        ++of(h).record.rescans;
        of(h).record.lastRescanFlags = flags;
    }
    static void CLAP_ABI clear(const clap::host*, clap::id, uint32_t) {}
    static void CLAP_ABI requestFlush(const clap::host* h) { ++of(h).record.flushRequests; }
    static void CLAP_ABI log(const clap::host* h, clap::log_severity, const char*) { ++of(h).record.logs; }
    // The thread answers are constant, even during process(), because the tests make every call
    // from one thread.
    static bool CLAP_ABI isMain(const clap::host*) { return true; }
    static bool CLAP_ABI isAudio(const clap::host*) { return false; }
    static bool CLAP_ABI registerTimer(const clap::host* h, uint32_t, clap::id* id) {
        // Qtractor's first timer is 0.
        *id = 0;
        ++of(h).record.timersRegistered;
        return true;
    }
    static bool CLAP_ABI unregisterTimer(const clap::host* h, clap::id) {
        ++of(h).record.timersUnregistered;
        return true;
    }
    static bool CLAP_ABI registerFd(const clap::host* h, int fd, clap::posix_fd_flags) {
        ++of(h).record.fdsRegistered;
        // Only the latest descriptor is kept, and unregistering does not clear it.
        of(h).record.fd = fd;
        return true;
    }
    static bool CLAP_ABI modifyFd(const clap::host*, int, clap::posix_fd_flags) { return true; }
    static bool CLAP_ABI unregisterFd(const clap::host* h, int) {
        ++of(h).record.fdsUnregistered;
        return true;
    }
    static void CLAP_ABI hintsChanged(const clap::host*) {}
    static bool CLAP_ABI requestResize(const clap::host* h, uint32_t width, uint32_t height) {
        of(h).record.resizesAsked.emplace_back(width, height);
        return of(h).record.acceptResize;
    }
    static bool CLAP_ABI requestShowOrHide(const clap::host*) { return false; }
    static void CLAP_ABI closed(const clap::host*, bool) {}
    static const void* CLAP_ABI getExtension(const clap::host* h, const char* id) {
        // One set of tables serves every Host; the functions tell hosts apart by the pointer they
        // receive.
        static const clap::host_params params = {rescan, clear, requestFlush};
        static const clap::host_log logTable = {log};
        static const clap::host_thread_check threads = {isMain, isAudio};
        static const clap::host_timer_support timers = {registerTimer, unregisterTimer};
        static const clap::host_posix_fd_support fds = {registerFd, modifyFd, unregisterFd};
        static const clap::host_gui gui = {hintsChanged, requestResize, requestShowOrHide, requestShowOrHide, closed};
        if (!of(h).record.offerExtensions) return nullptr;
        // Compared by content, since the module carries its own copies of the ID strings at other
        // addresses.
        if (std::strcmp(id, clap::EXT_PARAMS) == 0) return &params;
        if (std::strcmp(id, clap::EXT_LOG) == 0) return &logTable;
        if (std::strcmp(id, clap::EXT_THREAD_CHECK) == 0) return &threads;
        if (std::strcmp(id, clap::EXT_TIMER_SUPPORT) == 0) return &timers;
        if (std::strcmp(id, clap::EXT_POSIX_FD_SUPPORT) == 0) return &fds;
        if (std::strcmp(id, clap::EXT_GUI) == 0) return &gui;
        return nullptr;
    }

#ifdef _WIN32
    HMODULE library = nullptr;
#else
    void* library = nullptr;
#endif
};

}  // namespace clap_test
