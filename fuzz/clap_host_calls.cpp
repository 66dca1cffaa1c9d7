/*
 * Turns a fuzz input into a sequence of CLAP host calls on one plug-in instance and returns broken
 * promises as text. runClapHostCalls draws what the host offers, creates the instance, then lets
 * step pick call after call with arguments drawn from the same bytes, many of them wrong on
 * purpose. Events the plug-in pushes are checked as they arrive; after each step the engine state
 * and the parameters are checked again. A run without failure ends in recover, which restarts the
 * plug-in and demands finite audio. The host callbacks read one global hostState, so runs must not
 * overlap.
 */
#include "clap_host_calls.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "clap_abi.h"
#include "clap_plugin.h"
#include "fuzz_support.h"

// Linked in by name, not looked up in a loaded library, so the calls below reach it directly.
extern "C" const clap::plugin_entry clap_entry;

namespace {

using namespace fuzzing;

// ---- the host ----------------------------------------------------------------

// What the host offers and answers; one fuzz input runs at a time.
struct HostState {
    // Drawn once by runClapHostCalls before the instance exists, and read whenever the plug-in
    // asks for an extension.
    bool offerParams = true, offerLog = true, offerThreadCheck = true, offerTimers = true, offerFds = true;
    // step changes this and timersAccepted between calls, so the one real thread can pass for
    // either kind.
    bool mainThread = true;
    bool timersAccepted = true;
    // Counts up and is not given back on unregister: a run's first timers get 0, 1, 2, the small
    // IDs otherCalls tries in on_timer.
    clap::id nextTimer = 0;
};
HostState hostState;

void CLAP_ABI hostRescan(const clap::host*, uint32_t) {}
void CLAP_ABI hostClear(const clap::host*, clap::id, uint32_t) {}
void CLAP_ABI hostRequestFlush(const clap::host*) {}
const clap::host_params kHostParams = {hostRescan, hostClear, hostRequestFlush};
// A host may leave any entry of a table null.
const clap::host_params kHostParamsWithGaps = {nullptr, hostClear, nullptr};

void CLAP_ABI hostLog(const clap::host*, clap::log_severity, const char*) {}
const clap::host_log kHostLog = {hostLog};

// One flag answers both questions with opposite values, so the host never claims both threads or
// neither.
bool CLAP_ABI hostIsMainThread(const clap::host*) { return hostState.mainThread; }
bool CLAP_ABI hostIsAudioThread(const clap::host*) { return !hostState.mainThread; }
const clap::host_thread_check kHostThreadCheck = {hostIsMainThread, hostIsAudioThread};

bool CLAP_ABI hostRegisterTimer(const clap::host*, uint32_t, clap::id* id) {
    if (!hostState.timersAccepted) return false;
    *id = hostState.nextTimer++;
    return true;
}
bool CLAP_ABI hostUnregisterTimer(const clap::host*, clap::id) { return true; }
const clap::host_timer_support kHostTimers = {hostRegisterTimer, hostUnregisterTimer};

bool CLAP_ABI hostRegisterFd(const clap::host*, int, clap::posix_fd_flags) { return true; }
bool CLAP_ABI hostUnregisterFd(const clap::host*, int) { return true; }
// CLAP's modify entry takes the same arguments as its register entry, so one function fills both.
const clap::host_posix_fd_support kHostFds = {hostRegisterFd, hostRegisterFd, hostUnregisterFd};

const void* CLAP_ABI hostGetExtension(const clap::host*, const char* id) {
    if (!id) return nullptr;
    // Parameters are the one extension not withheld as null: without offerParams the plug-in gets
    // the table with gaps and must test each entry.
    if (std::strcmp(id, clap::EXT_PARAMS) == 0) return hostState.offerParams ? &kHostParams : &kHostParamsWithGaps;
    if (std::strcmp(id, clap::EXT_LOG) == 0 && hostState.offerLog) return &kHostLog;
    if (std::strcmp(id, clap::EXT_THREAD_CHECK) == 0 && hostState.offerThreadCheck) return &kHostThreadCheck;
    if (std::strcmp(id, clap::EXT_TIMER_SUPPORT) == 0 && hostState.offerTimers) return &kHostTimers;
    if (std::strcmp(id, clap::EXT_POSIX_FD_SUPPORT) == 0 && hostState.offerFds) return &kHostFds;
    return nullptr;
}
// Answers all three requests by doing nothing, so on_main_thread comes only when otherCalls
// happens to draw it.
void CLAP_ABI hostRequest(const clap::host*) {}

// The host data pointer is null, so the callbacks find their answers in the global hostState.
const clap::host kHost = {{1, 1, 6}, nullptr, "fuzz", "", "", "1",
                          hostGetExtension, hostRequest, hostRequest, hostRequest};
// One that answers nothing, as Qtractor's scanner.
const clap::host kSilentHost = {{1, 2, 0}, nullptr, "scanner", nullptr, nullptr, "1", nullptr, nullptr, nullptr, nullptr};

// ---- events --------------------------------------------------------------------

// Events laid out one after another, each at an aligned offset, as a host's list.
struct EventList {
    // Each event has a heap block of exactly its type's size, so a read past its end leaves the
    // allocation instead of landing in the next event.
    std::vector<std::unique_ptr<unsigned char[]>> events;
    // Kept as long as events by add(). size() still counts a missing event, so the plug-in meets a
    // null inside the announced range.
    std::vector<bool> missing;  // get() answers null there
    // ctx holds this object's own address, so a list must stay where it was built: a moved one
    // would still point at the old place.
    clap::input_events list{this, size, get};

    static uint32_t CLAP_ABI size(const clap::input_events* l) {
        return static_cast<uint32_t>(static_cast<const EventList*>(l->ctx)->events.size());
    }
    static const clap::event_header* CLAP_ABI get(const clap::input_events* l, uint32_t index) {
        const auto* self = static_cast<const EventList*>(l->ctx);
        if (index >= self->events.size() || self->missing[index]) return nullptr;
        return reinterpret_cast<const clap::event_header*>(self->events[index].get());
    }
    template <typename Event>
    void add(const Event& event, bool absent) {
        auto bytes = std::make_unique<unsigned char[]>(sizeof(Event));
        std::memcpy(bytes.get(), &event, sizeof(Event));
        events.push_back(std::move(bytes));
        missing.push_back(absent);
    }
};

// Our IDs, their neighbours, the program change and anything at all.
clap::id anyId(Bytes& in) {
    // Two draws in four give a small ID: those below kNumRealParameters exist, the last three of
    // the range lie just past the end.
    switch (in.range(0, 3)) {
    case 0:
    case 1:
        return static_cast<clap::id>(in.range(0, kNumRealParameters + 2));
    case 2:
        return in.flag() ? pelta_clap::kProgramParamId : clap::INVALID_ID;
    default:
        return in.raw<uint32_t>();
    }
}

// The first form runs from about -5.7 (-40 / 7) to 142.9 (1000 / 7) in steps of a seventh; the
// second takes whatever double the bytes make.
double anyPlain(Bytes& in) { return in.flag() ? static_cast<double>(in.range(-40, 1000)) / 7 : in.anyValue<double>(); }

// Adds up to six events without sorting them by time, so the plug-in also gets lists that run
// backwards. The common header is drawn first and copied into each event, which then sets its own
// type and size.
void fillEvents(EventList& events, Bytes& in, uint32_t frames) {
    for (int k = in.range(0, 6); k > 0; --k) {
        clap::event_header header{};
        // With frames = 512 the first form gives 0 to 514, although the last offset inside the
        // block is 511.
        header.time = in.flag() ? static_cast<uint32_t>(in.range(0, static_cast<int32_t>(frames) + 2)) : in.raw<uint32_t>();
        header.space_id = in.range(0, 7) == 0 ? in.raw<uint16_t>() : clap::CORE_EVENT_SPACE_ID;
        header.flags = in.raw<uint32_t>() & 3;
        const bool absent = in.range(0, 15) == 0;
        switch (in.range(0, 4)) {
        case 0:
        case 1: {
            clap::event_param_value e{};
            e.header = header;
            e.header.type = clap::EVENT_PARAM_VALUE;
            // Too short a size says the event is not what its type claims.
            e.header.size = in.range(0, 7) == 0 ? static_cast<uint32_t>(in.range(0, sizeof e)) : sizeof e;
            e.param_id = anyId(in);
            // A made-up address: the plug-in never handed it out, so following it would be an
            // error on its side.
            e.cookie = in.flag() ? nullptr : reinterpret_cast<void*>(static_cast<uintptr_t>(in.raw<uint32_t>()));
            e.note_id = in.flag() ? -1 : in.raw<int32_t>();
            e.port_index = in.flag() ? -1 : in.raw<int16_t>();
            e.channel = -1;
            e.key = -1;
            e.value = anyPlain(in);
            events.add(e, absent);
            break;
        }
        case 2: {
            clap::event_param_mod e{};
            e.header = header;
            e.header.type = clap::EVENT_PARAM_MOD;
            e.header.size = sizeof e;
            e.param_id = anyId(in);
            e.amount = anyPlain(in);
            events.add(e, absent);
            break;
        }
        case 3: {
            clap::event_param_gesture e{};
            e.header = header;
            e.header.type = in.flag() ? clap::EVENT_PARAM_GESTURE_BEGIN : clap::EVENT_PARAM_GESTURE_END;
            e.header.size = sizeof e;
            e.param_id = anyId(in);
            events.add(e, absent);
            break;
        }
        default: {
            // Any other type, with room for the largest event.
            clap::event_transport e{};
            e.header = header;
            // The type can hit a known one by chance, which is why the block must have room for
            // whichever event the plug-in then takes it for. The size drawn next changes only the
            // header's claim, not the block.
            e.header.type = in.raw<uint16_t>();
            e.header.size = in.flag() ? sizeof e : in.raw<uint32_t>();
            e.tempo = in.anyValue<double>();
            events.add(e, absent);
            break;
        }
        }
    }
}

// What the plug-in pushes: each event checked as it comes.
struct OutputList {
    // Borrowed from the caller; it must outlive the list.
    Failure* fail;
    bool full = false;
    clap::output_events list{this, push};

    static bool CLAP_ABI push(const clap::output_events* l, const clap::event_header* event) {
        auto* self = static_cast<OutputList*>(l->ctx);
        check(event, *self->fail);
        // A full list still checks the event before refusing it, so the refusal hides no malformed
        // event.
        return !self->full;
    }
    static void check(const clap::event_header* event, Failure& fail) {
        // Null has to leave here, because everything below reads the header.
        if (!event) {
            fail << "a null event pushed";
            return;
        }
        if (event->space_id != clap::CORE_EVENT_SPACE_ID) fail << "an event of space " << event->space_id << " pushed";
        if (event->type == clap::EVENT_PARAM_VALUE) {
            if (event->size != sizeof(clap::event_param_value)) fail << "a value event of size " << event->size;
            const auto* e = reinterpret_cast<const clap::event_param_value*>(event);
            // IDs below kNumRealParameters and the program change are accepted. The value is
            // looked at only for an accepted ID, so one event does not earn both messages.
            if (e->param_id >= static_cast<clap::id>(kNumRealParameters) && e->param_id != pelta_clap::kProgramParamId)
                fail << "a value event for parameter " << e->param_id;
            else if (!std::isfinite(e->value))
                fail << "parameter " << e->param_id << " pushed as " << e->value;
        } else if (event->type == clap::EVENT_PARAM_GESTURE_BEGIN || event->type == clap::EVENT_PARAM_GESTURE_END) {
            if (event->size != sizeof(clap::event_param_gesture)) fail << "a gesture event of size " << event->size;
        } else {
            // Only parameter values and gestures may come out. A modulation event, which
            // fillEvents sends in, would be reported here if the plug-in echoed it.
            fail << "an event of type " << event->type << " pushed";
        }
    }
};

// ---- the instance ------------------------------------------------------------

template <typename Table>
const Table* extensionOf(const clap::plugin* p, const char* id) {
    // The pointer comes back untyped, so Table must be the struct that belongs to id; nothing
    // checks the pairing. A null answer passes through as null.
    return static_cast<const Table*>(p->get_extension(p, id));
}

struct Instance {
    // Must stay the first member: members are initialised in order of declaration, and each table
    // below is fetched through p.
    const clap::plugin* p;
    const clap::plugin_params* params;
    const clap::plugin_state* state;
    const clap::plugin_audio_ports* ports;
    const clap::plugin_gui* gui;
    const clap::plugin_render* render;
    const clap::plugin_latency* latency;
    const clap::plugin_tail* tail;
    const clap::plugin_timer_support* timers;
    // May be null, as runClapHostCalls does not insist on this extension; test it before use.
    const clap::plugin_posix_fd_support* fds;

    explicit Instance(const clap::plugin* plugin)
        : p(plugin), params(extensionOf<clap::plugin_params>(p, clap::EXT_PARAMS)),
          state(extensionOf<clap::plugin_state>(p, clap::EXT_STATE)),
          ports(extensionOf<clap::plugin_audio_ports>(p, clap::EXT_AUDIO_PORTS)),
          gui(extensionOf<clap::plugin_gui>(p, clap::EXT_GUI)),
          render(extensionOf<clap::plugin_render>(p, clap::EXT_RENDER)),
          latency(extensionOf<clap::plugin_latency>(p, clap::EXT_LATENCY)),
          tail(extensionOf<clap::plugin_tail>(p, clap::EXT_TAIL)),
          timers(extensionOf<clap::plugin_timer_support>(p, clap::EXT_TIMER_SUPPORT)),
          fds(extensionOf<clap::plugin_posix_fd_support>(p, clap::EXT_POSIX_FD_SUPPORT)) {}

    // Goes behind the C interface to the plug-in object, whose engine state and sample rate the
    // checks need.
    pelta_clap::Plugin& plugin() const { return *pelta_clap::Plugin::of(p); }
};

template <typename Sample>
void block(const Instance& x, Bytes& in, Failure& fail) {
    // Empty, ordinary and, rarely, huge blocks.
    const int32_t choice = in.range(0, 63);
    // Of the 64 choices, 0 gives 65536 frames, 1 to 7 give none, and 8 to 63 give 1 to 4096.
    const uint32_t frames = choice == 0 ? 65536u : choice < 8 ? 0u : static_cast<uint32_t>(in.range(1, 4096));
    StereoBlock<Sample> buffers(static_cast<int32_t>(frames), in);
    Sample** inputs = buffers.inputs;
    // Reusing the input pointers makes the block run in place. Both names then mean the same
    // array, so a null put in an output below also removes that input.
    Sample** outputs = in.flag() ? buffers.inputs : buffers.separate;
    if (in.range(0, 7) == 0) inputs[in.range(0, 1)] = nullptr;
    if (in.range(0, 7) == 0) outputs[in.range(0, 1)] = nullptr;
    clap::audio_buffer inBus{}, outBus{};
    // One draw in eight lets a bus announce 0 to 3 channels, whatever the two pointers behind it
    // say.
    inBus.channel_count = in.range(0, 7) == 0 ? static_cast<uint32_t>(in.range(0, 3)) : 2;
    outBus.channel_count = in.range(0, 7) == 0 ? static_cast<uint32_t>(in.range(0, 3)) : 2;
    // Marks channels as constant at random, without regard to the samples they hold.
    inBus.constant_mask = in.raw<uint64_t>();
    if constexpr (sizeof(Sample) == sizeof(double)) {
        inBus.data64 = inputs;
        outBus.data64 = outputs;
    } else {
        inBus.data32 = inputs;
        outBus.data32 = outputs;
    }
    // A bus with neither or both sample sizes.
    if (in.range(0, 15) == 0) outBus.data32 = nullptr, outBus.data64 = nullptr;
    EventList events;
    fillEvents(events, in, frames);
    OutputList out{&fail, in.range(0, 7) == 0};
    clap::event_transport transport{};
    transport.flags = in.raw<uint32_t>();
    transport.tempo = in.anyValue<double>();
    clap::process data{};
    data.steady_time = in.flag() ? -1 : in.raw<int64_t>();
    data.frames_count = frames;
    data.transport = in.flag() ? &transport : nullptr;
    data.audio_inputs = in.range(0, 7) == 0 ? nullptr : &inBus;
    data.audio_outputs = in.range(0, 7) == 0 ? nullptr : &outBus;
    // Pointers and counts are drawn apart, so a null bus array can come with a count of 1 and a
    // real one with a count of 0.
    data.audio_inputs_count = in.range(0, 7) == 0 ? static_cast<uint32_t>(in.range(0, 2)) : 1;
    data.audio_outputs_count = in.range(0, 7) == 0 ? static_cast<uint32_t>(in.range(0, 2)) : 1;
    data.in_events = in.range(0, 7) == 0 ? nullptr : &events.list;
    data.out_events = in.range(0, 7) == 0 ? nullptr : &out.list;
    // The status is not read, since refusing such a block is a fair answer. What matters is what
    // was pushed meanwhile and what the checks after the step find.
    x.p->process(x.p, &data);
}

// A stream that moves at most `longest` bytes a call and fails (-1) or ends
// (0) once `failAt` bytes have passed.
struct Stream {
    std::vector<unsigned char> bytes;
    // Bytes moved so far, in either direction. With failAt at SIZE_MAX the stream does not fail by
    // itself.
    size_t position = 0, longest = 1, failAt = SIZE_MAX;
    bool failWithError = true;
    clap::istream input{this, read};
    clap::ostream output{this, write};

    int64_t room(uint64_t asked) const {
        // With longest = 30 and failAt = 50, requests for 100 bytes get 30, then 20, then -1 or 0.
        if (position >= failAt) return failWithError ? -1 : 0;
        return static_cast<int64_t>(std::min<uint64_t>({asked, longest, failAt - position}));
    }
    static int64_t CLAP_ABI read(const clap::istream* s, void* buffer, uint64_t size) {
        auto* self = static_cast<Stream*>(s->ctx);
        int64_t n = self->room(size);
        if (n <= 0) return n;
        // The inner minimum keeps the unsigned subtraction from wrapping if position were ever
        // past the end.
        n = std::min<int64_t>(n, static_cast<int64_t>(self->bytes.size() - std::min(self->position, self->bytes.size())));
        // Running out of bytes is an ordinary end of stream, whatever failWithError says; that
        // flag only matters at failAt.
        if (n == 0) return 0;
        std::memcpy(buffer, self->bytes.data() + self->position, static_cast<size_t>(n));
        self->position += static_cast<size_t>(n);
        return n;
    }
    static int64_t CLAP_ABI write(const clap::ostream* s, const void* buffer, uint64_t size) {
        auto* self = static_cast<Stream*>(s->ctx);
        const int64_t n = self->room(size);
        if (n <= 0) return n;
        const auto* b = static_cast<const unsigned char*>(buffer);
        self->bytes.insert(self->bytes.end(), b, b + n);
        self->position += static_cast<size_t>(n);
        return n;
    }
};

void stateCalls(const Instance& x, Bytes& in) {
    Stream stream;
    // Pieces as short as one byte force the plug-in to loop until its whole state has moved.
    stream.longest = static_cast<size_t>(in.range(1, 300));
    if (in.flag()) {
        // A save that the stream may cut short.
        if (in.flag()) stream.failAt = static_cast<size_t>(in.range(0, 200));
        stream.failWithError = in.flag();
        // The result is not judged, as a save into a stream that stops early may rightly fail.
        x.state->save(x.p, in.range(0, 15) == 0 ? nullptr : &stream.output);
        return;
    }
    if (in.flag()) {
        // A real state with fuzzed bytes and cuts.
        Stream saved;
        // Lifts the limit of one byte a call, so this save is held back by nothing and yields the
        // state to be damaged below.
        saved.longest = SIZE_MAX;
        x.state->save(x.p, &saved.output);
        stream.bytes = saved.bytes;
        // Overwrites up to four bytes. The test for empty comes first because the index range
        // would otherwise end at -1.
        for (int k = in.range(0, 4); k > 0 && !stream.bytes.empty(); --k)
            stream.bytes[static_cast<size_t>(in.range(0, static_cast<int32_t>(stream.bytes.size()) - 1))] = in.byte();
        if (in.flag()) stream.bytes.resize(static_cast<size_t>(in.range(0, static_cast<int32_t>(stream.bytes.size()))));
    } else {
        // Up to 96 bytes with no relation to a saved state, to try how load treats input it cannot
        // recognise.
        for (int k = in.range(0, 96); k > 0; --k) stream.bytes.push_back(in.byte());
    }
    // Places the failure anywhere from the first byte to the very end, so load can be interrupted
    // halfway through.
    if (in.range(0, 3) == 0) stream.failAt = static_cast<size_t>(in.range(0, static_cast<int32_t>(stream.bytes.size())));
    stream.failWithError = in.flag();
    // Load may accept or reject these bytes. Either way the engine and parameter checks after the
    // step must still hold.
    x.state->load(x.p, in.range(0, 15) == 0 ? nullptr : &stream.input);
}

void paramCalls(const Instance& x, Bytes& in, Failure& fail) {
    switch (in.range(0, 4)) {
    case 0: {
        clap::param_info info{};
        x.params->get_info(x.p, in.flag() ? static_cast<uint32_t>(in.range(0, kNumRealParameters + 2)) : in.raw<uint32_t>(),
                           in.flag() ? &info : nullptr);
        break;
    }
    case 1: {
        double value = 0;
        x.params->get_value(x.p, anyId(in), in.flag() ? &value : nullptr);
        break;
    }
    case 2: {
        // Exactly the room the host says, on the heap so that a longer text is caught.
        const uint32_t capacity = static_cast<uint32_t>(in.range(0, 40));
        // A capacity of 0 still gets a real one-byte block, so the plug-in sees a valid pointer
        // with no room behind it.
        std::unique_ptr<char[]> text(new char[capacity == 0 ? 1 : capacity]);
        const bool wrote = x.params->value_to_text(x.p, anyId(in), anyPlain(in), in.range(0, 15) == 0 ? nullptr : text.get(),
                                                   capacity);
        // Success with a capacity of 0 is a failure in itself, since not even the terminator fits.
        if (wrote && (capacity == 0 || std::memchr(text.get(), 0, capacity) == nullptr))
            fail << "value_to_text wrote no terminator within " << capacity << " bytes";
        break;
    }
    case 3: {
        char text[48] = {};
        // Stops at a zero byte or after 47 characters, so the last element keeps its initial zero
        // and the text is always terminated.
        for (size_t k = 0; k + 1 < sizeof text; ++k)
            if ((text[k] = static_cast<char>(in.byte())) == 0) break;
        // Slot 0 is the fuzzed text. Several others tempt a number parser into a non-finite
        // result: 1e999, for one, is beyond the range of a double.
        const char* words[] = {text, "nan", "-inf", "1e999", "", "M/S", "8x", "inf", "Master BUSS"};
        double value = 0;
        const bool parsed = x.params->text_to_value(x.p, anyId(in), in.range(0, 15) == 0 ? nullptr : words[in.range(0, 8)],
                                                    in.flag() ? &value : nullptr);
        // Judged only on success. value starts at 0, so a call given no place to write passes this
        // test.
        if (parsed && !std::isfinite(value)) fail << "text_to_value gave " << value;
        break;
    }
    default: {
        EventList events;
        // flush has no block length; the number drawn here only bounds the event times.
        fillEvents(events, in, static_cast<uint32_t>(in.range(0, 512)));
        OutputList out{&fail, in.flag()};
        x.params->flush(x.p, in.range(0, 7) == 0 ? nullptr : &events.list, in.range(0, 7) == 0 ? nullptr : &out.list);
        break;
    }
    }
}

void otherCalls(const Instance& x, Bytes& in) {
    switch (in.range(0, 6)) {
    case 0: {
        // Mixes real IDs with near misses, such as one with a trailing dot and a bare prefix,
        // which a comparison of only the first characters would take for a match.
        const char* ids[] = {clap::EXT_PARAMS, clap::EXT_NOTE_PORTS, clap::EXT_PRESET_LOAD, "clap.params.", "", "clap"};
        x.p->get_extension(x.p, in.range(0, 15) == 0 ? nullptr : ids[in.range(0, 5)]);
        break;
    }
    case 1: {
        clap::audio_port_info info{};
        x.ports->count(x.p, in.flag());
        x.ports->get(x.p, in.flag() ? static_cast<uint32_t>(in.range(0, 2)) : in.raw<uint32_t>(), in.flag(),
                     in.flag() ? &info : nullptr);
        break;
    }
    case 2:
        // CLAP defines the modes 0 and 1, so -1 and 2 lie just outside on either side.
        x.render->set(x.p, in.flag() ? in.range(-1, 2) : in.raw<int32_t>());
        x.render->has_hard_realtime_requirement(x.p);
        break;
    case 3:
        x.latency->get(x.p);
        x.tail->get(x.p);
        break;
    case 4: {
        // The editor's calls that open no window.
        const char* apis[] = {clap::WINDOW_API_X11, clap::WINDOW_API_WIN32, "", "x11 "};
        const char* api = in.range(0, 7) == 0 ? nullptr : apis[in.range(0, 3)];
        const bool floating = in.flag();
        // Sizes start as arbitrary 32-bit numbers, up to about 4.29 billion, and reach adjust_size
        // and set_size unchanged.
        uint32_t width = in.raw<uint32_t>(), height = in.raw<uint32_t>();
        clap::gui_resize_hints hints{};
        const char* preferred = nullptr;
        bool preferredFloating = false;
        switch (in.range(0, 9)) {
        case 0: x.gui->is_api_supported(x.p, api, floating); break;
        case 1: x.gui->get_preferred_api(x.p, in.flag() ? &preferred : nullptr, in.flag() ? &preferredFloating : nullptr); break;
        case 2: x.gui->create(x.p, api, floating); break;
        case 3: x.gui->destroy(x.p); break;
        case 4: x.gui->set_scale(x.p, in.anyValue<double>()); break;
        case 5: x.gui->get_size(x.p, in.flag() ? &width : nullptr, in.flag() ? &height : nullptr); break;
        case 6: x.gui->get_resize_hints(x.p, in.flag() ? &hints : nullptr); break;
        case 7: x.gui->adjust_size(x.p, in.flag() ? &width : nullptr, in.flag() ? &height : nullptr); break;
        case 8: x.gui->set_size(x.p, width, height); break;
        default:
            x.gui->can_resize(x.p);
            in.flag() ? x.gui->show(x.p) : x.gui->hide(x.p);
            x.gui->set_transient(x.p, nullptr);
            x.gui->suggest_title(x.p, in.flag() ? nullptr : "title");
            break;
        }
        break;
    }
    case 5:
        // The IDs 0 to 3 may match a timer hostRegisterTimer gave out; the other form will rarely
        // do so.
        x.timers->on_timer(x.p, in.flag() ? static_cast<clap::id>(in.range(0, 3)) : in.raw<uint32_t>());
        if (x.fds) x.fds->on_fd(x.p, in.range(-1, 40), in.raw<uint32_t>());
        break;
    default:
        x.p->on_main_thread(x.p);
        break;
    }
}

// The entry and the factory, around the instance under test.
void factoryCalls(Bytes& in) {
    const char* ids[] = {clap::PLUGIN_FACTORY_ID, "clap.preset-discovery-factory/2", "", "clap.plugin-factory/2"};
    // Nested inside the init of runClapHostCalls: the instance under test stays alive and is used
    // again after the deinit below.
    clap_entry.init(in.flag() ? nullptr : "Pelta.clap");
    const auto* factory = static_cast<const clap::plugin_factory*>(
        clap_entry.get_factory(in.range(0, 15) == 0 ? nullptr : ids[in.range(0, 3)]));
    if (factory) {
        factory->get_plugin_count(factory);
        factory->get_plugin_descriptor(factory, in.flag() ? static_cast<uint32_t>(in.range(0, 2)) : in.raw<uint32_t>());
        clap::host old = kHost;
        // Major version 0 is one CLAP does not count as compatible, so this host may be turned
        // down.
        old.clap_version = {0, in.raw<uint32_t>(), 0};
        const clap::host* hosts[] = {&kHost, &kSilentHost, &old, nullptr};
        const char* pluginIds[] = {kClapPluginId, "pelta-audio.pelta ", "", nullptr};
        // Null is an accepted answer to any of these pairs. The host copy lives on this stack
        // frame, so the new instance has to be destroyed before the function returns.
        const clap::plugin* other = factory->create_plugin(factory, hosts[in.range(0, 3)], pluginIds[in.range(0, 3)]);
        if (other) {
            // Destroying without init is tried as well, as a host that only scans may do.
            if (in.flag()) other->init(other);
            other->destroy(other);
        }
    }
    clap_entry.deinit();
}

void step(const Instance& x, Bytes& in, Failure& fail) {
    // Calls come in whatever order the bytes give, with no regard to the plug-in's state: a
    // process before activate or a second init can both happen. A new case or an extra draw
    // changes what existing inputs do.
    switch (in.range(0, 15)) {
    case 0:
        x.p->init(x.p);
        break;
    case 1: {
        const double common[] = {8000, 44100, 48000, 96000, 192000};
        // Smallest and largest block size are drawn separately, so the smallest may exceed the
        // largest. The rate may be any double.
        x.p->activate(x.p, in.flag() ? common[in.range(0, 4)] : in.anyValue<double>(), in.raw<uint32_t>(),
                      in.raw<uint32_t>());
        break;
    }
    case 2:
        x.p->deactivate(x.p);
        break;
    case 3:
        x.p->start_processing(x.p);
        break;
    case 4:
        x.p->stop_processing(x.p);
        break;
    case 5:
        x.p->reset(x.p);
        break;
    case 6:
    case 7:
        block<float>(x, in, fail);
        break;
    case 8:
        block<double>(x, in, fail);
        break;
    case 9:
    case 10:
        paramCalls(x, in, fail);
        break;
    case 11:
        stateCalls(x, in);
        break;
    case 12:
        otherCalls(x, in);
        break;
    case 13:
        factoryCalls(in);
        break;
    case 14:
        // Stays in force for the following steps until this case is drawn again.
        hostState.mainThread = in.flag();
        hostState.timersAccepted = in.flag();
        break;
    default:
        // Calls with a null plug-in, as a confused host makes them.
        x.params->count(nullptr);
        x.params->flush(nullptr, nullptr, nullptr);
        x.state->save(nullptr, nullptr);
        x.gui->destroy(nullptr);
        x.ports->get(nullptr, 0, true, nullptr);
        break;
    }
}

// ---- the checks after every call ------------------------------------------------

void checkHostView(const Instance& x, Failure& fail) {
    const uint32_t count = x.params->count(x.p);
    // Stops at the first bad parameter, so that the message names the one that broke.
    for (uint32_t i = 0; i < count && !fail.failed; ++i) {
        clap::param_info info{};
        if (!x.params->get_info(x.p, i, &info)) {
            fail << "no info for parameter index " << i;
            return;
        }
        double value = 0;
        if (!x.params->get_value(x.p, info.id, &value)) fail << "no value for parameter " << info.id;
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // reported too.
        if (!(value >= info.min_value && value <= info.max_value))
            fail << "parameter " << info.id << " reads " << value << " outside " << info.min_value << ".." << info.max_value;
        char text[clap::NAME_SIZE];
        // Filled with a non-zero byte, so that a terminator found afterwards must have been
        // written by the plug-in.
        std::memset(text, 0x7f, sizeof text);
        if (x.params->value_to_text(x.p, info.id, value, text, sizeof text) && !std::memchr(text, 0, sizeof text))
            fail << "display text of parameter " << info.id << " is not terminated";
    }
}

void recover(const Instance& x, Recovery recovery, Failure& fail) {
    // The steps may have left any state behind, so both calls are made without asking whether they
    // apply.
    x.p->stop_processing(x.p);
    x.p->deactivate(x.p);
    // start_processing runs only if activate succeeded. The limit of 512 frames must cover kFrames
    // below.
    if (!x.p->activate(x.p, 44100, 1, 512) || !x.p->start_processing(x.p)) {
        fail << "the plug-in does not start again at 44100 Hz";
        return;
    }
    // The time allowed for settling, in frames, worked out from the rate the engine itself reports
    // after activation.
    const long second = recoveryFrames(recovery, std::lround(x.plugin().effectCore().sampleRate()));
    constexpr uint32_t kFrames = 512;
    std::vector<float> left(kFrames), right(kFrames);
    float* channels[] = {left.data(), right.data()};
    clap::audio_buffer bus{};
    bus.data32 = channels;
    bus.channel_count = 2;
    EventList events;
    OutputList out{&fail};
    clap::process data{};
    data.frames_count = kFrames;
    // One bus serves as input and output, so process overwrites the samples and each block has to
    // be filled afresh.
    data.audio_inputs = &bus;
    data.audio_outputs = &bus;
    data.audio_inputs_count = data.audio_outputs_count = 1;
    data.in_events = &events.list;
    data.out_events = &out.list;
    long t = 0;
    // Runs just far enough for one checked block. With second = 44100, the block at 43520 + 512 =
    // 44032 is still skipped, the one at 44544 is checked, and the loop ends.
    for (long done = 0; done < second + static_cast<long>(kFrames); done += kFrames) {
        for (uint32_t i = 0; i < kFrames; ++i, ++t) {
            const double s = static_cast<double>(t);
            // At 44100 Hz this is a tone of about 147 Hz swelling slowly, against a steady 232 Hz
            // on the right. t runs on across blocks, so the signal has no jumps at their edges.
            left[i] = static_cast<float>(0.8 * std::sin(0.021 * s) * std::sin(0.0004 * s));
            right[i] = static_cast<float>(0.5 * std::sin(0.033 * s));
        }
        data.steady_time = done;
        x.p->process(x.p, &data);
        // Output before this point may still be non-finite; damage left by the steps only has to
        // be gone by now.
        if (done < second) continue;
        for (uint32_t i = 0; i < kFrames; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) {
                fail << "output not finite " << done + i - second << " frames after " << second << " frames of audio";
                return;
            }
    }
}

}  // namespace

std::string runClapHostCalls(const uint8_t* data, size_t size, Recovery recovery) {
    // Bounds the running time of long inputs; bytes left over after the last step are ignored.
    constexpr int kMaxSteps = 48;
    Bytes in(data, size);
    // Starts from the defaults, timer IDs included, so that a run depends on its own input and not
    // on the one before.
    hostState = HostState{};
    hostState.offerParams = in.flag();
    hostState.offerLog = in.flag();
    hostState.offerThreadCheck = in.flag();
    hostState.offerTimers = in.flag();
    hostState.offerFds = in.flag();
    clap_entry.init("Pelta.clap");
    const auto* factory = static_cast<const clap::plugin_factory*>(clap_entry.get_factory(clap::PLUGIN_FACTORY_ID));
    const clap::plugin* plugin = factory->create_plugin(factory, &kHost, kClapPluginId);
    if (!plugin) return "create_plugin refused Pelta's own ID";
    Failure fail;
    if (!plugin->init(plugin)) fail << "init failed";
    // Built after init because CLAP forbids asking a plug-in for extensions before it.
    const Instance instance(plugin);
    // The steps and checks use these tables without testing them for null. A missing one sets the
    // failure that keeps the loop and recover from running.
    if (!instance.params || !instance.state || !instance.ports || !instance.gui || !instance.render ||
        !instance.latency || !instance.tail || !instance.timers)
        fail << "an extension is missing";
    int steps = 0;
    for (; !in.empty() && steps < kMaxSteps && !fail.failed; ++steps) {
        step(instance, in, fail);
        checkEngine(instance.plugin().effectCore().engineState(), fail);
        checkHostView(instance, fail);
    }
    // Skipped after a failure, so that the message keeps to what went wrong first.
    if (!fail.failed) recover(instance, recovery, fail);
    // As Qtractor leaves: deactivate while processing, then destroy.
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    clap_entry.deinit();
    if (!fail.failed) return {};
    std::ostringstream out;
    // The count includes the failing step, so trouble in the first one reads "after step 1". A 0
    // means setup failed or no step ran; a failure in recover shows the total.
    out << "after step " << steps << ": " << fail.text.str();
    return out.str();
}
