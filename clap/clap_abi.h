/*
 * Declares the tables and records a host and an audio plug-in exchange across a shared library. A
 * host goes from plugin_entry to plugin_factory, picks a plugin_descriptor, and gets a plugin by
 * handing over its own host table; each side then calls the other through these pointers. Anything
 * optional is fetched by string ID through get_extension and cast to the matching plugin_ or host_
 * structure. Audio and timed events travel together in one process structure per block, and saved
 * state goes through istream and ostream. Member order, width and padding are the contract, so the
 * static_asserts stop the build when an edit moves a field.
 */
#pragma once
// Our own declaration of the CLAP binary interface, usable by plug-ins and hosts
// alike: plain structures of data and function pointers, each function taking
// its own object first, with the pointers in memory order. No packing is pushed:
// each target's natural layout is the interface, so the 32-bit targets differ
// (Windows aligns 64-bit members to 8, i686 Linux to 4); the checks at the end
// hold those differences down.
//
// Every function pointer is cdecl on Windows (it matters on 32-bit Windows only,
// where the caller pops) and the platform's only convention elsewhere. Structure
// names drop the format's prefix and live in the namespace clap; the symbol the
// library exports is clap_entry, a plugin_entry with C linkage. Structure
// members named like a type of this file name the type qualified.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// The macro sits inside the parentheses of each function pointer, so the convention is part of the
// pointer's type and a build with another default convention still agrees with the other side.
// Functions put into these tables need it too.
#define CLAP_ABI __cdecl
#else
#define CLAP_ABI
#endif

namespace clap {

using id = uint32_t;
// Marks "no such object" where an id is expected, for instance in audio_port_info::in_place_pair
// when a port has no partner. It must not be given to a real port or parameter.
constexpr id INVALID_ID = UINT32_MAX;
// Size in bytes of the name arrays embedded in audio_port_info and param_info, terminator
// included. Changing it moves the members behind them: flags of audio_port_info sits at 4 + 256 =
// 260.
constexpr uint32_t NAME_SIZE = 256;
// Size of param_info::module, terminator included. On 64-bit targets the array runs from 272 to
// 272 + 1024 = 1296, where min_value begins.
constexpr uint32_t PATH_SIZE = 1024;
using beattime = int64_t;
using sectime = int64_t;
// Beat positions are fixed-point with 31 fractional bits: 1.5 beats is stored as 3221225472. The 1
// is widened before the shift because 1 << 31 does not fit a 32-bit int.
constexpr int64_t BEATTIME_FACTOR = int64_t(1) << 31;
// The same scale for seconds: half a second is 1073741824. Divide as double, since an integer
// division would drop the fraction.
constexpr int64_t SECTIME_FACTOR = int64_t(1) << 31;

// ---- version ---------------------------------------------------------------------
struct version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
// The version we declare from; the interface has not changed since 1.0.
constexpr version VERSION_DECLARED = {1, 2, 10};
// 0.x were development versions.
constexpr bool version_is_compatible(const version& v) { return v.major >= 1; }

// The tables refer to one another, as when plugin_factory takes a host that is defined further
// down. Pointers to incomplete types are enough for that.
struct host;
struct plugin;
struct istream;
struct ostream;
struct input_events;
struct output_events;

// ---- entry and factory -------------------------------------------------------------
struct plugin_entry {
    // Stays first so that either side can read the version before relying on anything behind it.
    // It takes 12 bytes, so 64-bit targets add 4 of padding and init lands at 16; 32-bit targets
    // have it at 12.
    version clap_version;
    // Called before get_factory. After false the host must use nothing else of the library, deinit
    // included.
    bool(CLAP_ABI* init)(const char* plugin_path);
    // Pairs with a successful init. What get_factory handed out must not be used afterwards.
    void(CLAP_ABI* deinit)(void);
    // Untyped because the ID decides which structure is behind the pointer: PLUGIN_FACTORY_ID
    // yields a plugin_factory. An unknown ID gets null.
    const void*(CLAP_ABI* get_factory)(const char* factory_id);
};

// IDs are compared by their characters, not by address: host and plug-in each hold their own copy
// of the string.
constexpr const char* PLUGIN_FACTORY_ID = "clap.plugin-factory";

struct plugin_descriptor {
    // Qualified because the member called version below would otherwise change what the plain name
    // means inside this structure, which C++ does not allow.
    clap::version clap_version;
    // The key create_plugin receives as plugin_id. Hosts store it in projects, so changing it
    // makes saved sessions lose the plug-in.
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // Ends with a null pointer; hosts walk it without a check, so never null itself.
    const char* const* features;
};

struct plugin_factory {
    uint32_t(CLAP_ABI* get_plugin_count)(const plugin_factory* factory);
    // index runs from 0 to get_plugin_count() - 1. The descriptor stays the library's property,
    // and the host reads it without creating an instance.
    const plugin_descriptor*(CLAP_ABI* get_plugin_descriptor)(const plugin_factory* factory, uint32_t index);
    // Gives back an instance on which plugin::init has still to be called, or null on failure. The
    // host pointer is to be kept, but its callbacks may not be used until init.
    const plugin*(CLAP_ABI* create_plugin)(const plugin_factory* factory, const host* host, const char* plugin_id);
};

constexpr const char* PLUGIN_FEATURE_AUDIO_EFFECT = "audio-effect";
constexpr const char* PLUGIN_FEATURE_COMPRESSOR = "compressor";
constexpr const char* PLUGIN_FEATURE_STEREO = "stereo";
constexpr const char* PLUGIN_FEATURE_MIXING = "mixing";
constexpr const char* PLUGIN_FEATURE_MASTERING = "mastering";

// ---- events ------------------------------------------------------------------------
struct event_header {
    uint32_t size;  // bytes of the whole event, header included
    uint32_t time;  // frame offset within the block
    // type means something only together with space_id: 5 is EVENT_PARAM_VALUE in
    // CORE_EVENT_SPACE_ID and may be anything in another space. Test both before casting, and skip
    // what is unknown.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

constexpr uint16_t CORE_EVENT_SPACE_ID = 0;
// These bits belong in event_header::flags. They tell a host how to treat the event when recording
// and do not alter its value.
constexpr uint32_t EVENT_IS_LIVE = 1u << 0;
constexpr uint32_t EVENT_DONT_RECORD = 1u << 1;

// Types of the core space.
enum : uint16_t {
    // The numbers cross the library boundary, so each is written out and an inserted line cannot
    // shift the rest. The underlying type is that of event_header::type.
    EVENT_NOTE_ON = 0,
    EVENT_NOTE_OFF = 1,
    EVENT_NOTE_CHOKE = 2,
    EVENT_NOTE_END = 3,
    EVENT_NOTE_EXPRESSION = 4,
    EVENT_PARAM_VALUE = 5,
    EVENT_PARAM_MOD = 6,
    EVENT_PARAM_GESTURE_BEGIN = 7,
    EVENT_PARAM_GESTURE_END = 8,
    EVENT_TRANSPORT = 9,
    EVENT_MIDI = 10,
    EVENT_MIDI_SYSEX = 11,
    EVENT_MIDI2 = 12,
};

// A plain value (the parameter's own units); -1 in note_id, port_index, channel
// and key is a wildcard, and a monophonic effect applies the event whatever they hold.
struct event_param_value {
    // Being first, the header shares the event's address, so the event_header pointer from
    // input_events::get can be cast to this type once space_id and type match. The same holds for
    // the other events.
    event_header header;
    id param_id;
    // The pointer the plug-in gave in param_info::cookie, to spare it a lookup. The host may pass
    // null, and then param_id has to be looked up.
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    // The padding before this differs by target. On 64-bit, key ends at 42 and value goes to 48;
    // on 32-bit Windows key ends at 34 and value goes to 40; on i686 Linux 34 rounds up only to
    // 36. Hence the sizes 56, 48 and 44.
    double value;
};

struct event_param_mod {
    event_header header;
    id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    // An offset applied on top of the parameter's value. It does not replace that value, so it
    // must not end up in saved state.
    double amount;
};

struct event_param_gesture {
    // Begin and end of a gesture share this structure; only header.type tells them apart. A
    // plug-in sends one of each around the value changes of a single user drag.
    event_header header;
    id param_id;
};

enum : uint32_t {
    // The HAS bits say which fields of event_transport hold data. With TRANSPORT_HAS_TEMPO clear,
    // for example, tempo is not to be read.
    TRANSPORT_HAS_TEMPO = 1u << 0,
    TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1,
    TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2,
    TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3,
    TRANSPORT_IS_PLAYING = 1u << 4,
    TRANSPORT_IS_RECORDING = 1u << 5,
    TRANSPORT_IS_LOOP_ACTIVE = 1u << 6,
    TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7,
};

struct event_transport {
    event_header header;
    // Holds the TRANSPORT_ bits. It is separate from header.flags, which holds the EVENT_ bits,
    // and the two sets reuse the same bit numbers.
    uint32_t flags;
    beattime song_pos_beats;
    sectime song_pos_seconds;
    double tempo;
    // Change of tempo per sample, valid until the next transport event; zero means a steady tempo.
    double tempo_inc;
    beattime loop_start_beats;
    beattime loop_end_beats;
    sectime loop_start_seconds;
    sectime loop_end_seconds;
    beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

// Sorted by time; get() may return null, which means "skip".
struct input_events {
    void* ctx;
    // Number of events, not bytes. Valid indices for get() are 0 to size() - 1.
    uint32_t(CLAP_ABI* size)(const input_events* list);
    // The event belongs to the host and lasts only for the call that supplied the list, so copy
    // whatever is needed later.
    const event_header*(CLAP_ABI* get)(const input_events* list, uint32_t index);
};

// try_push copies header.size bytes and returns false when it could not.
struct output_events {
    void* ctx;
    // Events are to be pushed in order of header.time. As the bytes are copied, an event built on
    // the stack will do, provided header.size covers the whole structure.
    bool(CLAP_ABI* try_push)(const output_events* list, const event_header* event);
};

// ---- processing --------------------------------------------------------------------
struct audio_buffer {
    // Indexed as data32[channel][frame]. A buffer comes in one sample format, this one or data64,
    // and the 64-bit one is for ports that declared AUDIO_PORT_SUPPORTS_64BITS.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // Bit c set means channel c holds one value throughout the block: 3 marks both channels of a
    // stereo port. It is only a hint, so the samples must still be written, and constant means
    // silent only if that value is 0.
    uint64_t constant_mask;
};

struct process {
    int64_t steady_time;  // -1 when the host has none
    // Lies within the minimum and maximum given to activate, so buffers sized there for the
    // maximum are enough.
    uint32_t frames_count;
    const event_transport* transport;  // may be null; its header may be all zero
    const audio_buffer* audio_inputs;
    // Not const, unlike the inputs, since the plug-in also sets constant_mask here. An output may
    // share its memory with the paired input, so read a sample before overwriting it.
    audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const input_events* in_events;
    const output_events* out_events;
};

using process_status = int32_t;
enum : process_status {
    // Tells the host to discard the block's output.
    PROCESS_ERROR = 0,
    PROCESS_CONTINUE = 1,
    PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    // Asks the host to go on for as long as the tail extension reports. PROCESS_SLEEP instead
    // allows it to stop calling until an event arrives or the input changes.
    PROCESS_TAIL = 3,
    PROCESS_SLEEP = 4,
};

// ---- the plug-in and the host ------------------------------------------------------
struct plugin {
    const plugin_descriptor* desc;
    // The instance's own data. The functions below receive nothing but the plugin pointer, so this
    // is how they find their object.
    void* plugin_data;
    // The first call after create_plugin, and the first point at which host extensions may be
    // queried. The usual order is init, activate, start_processing, process for each block,
    // stop_processing, deactivate, destroy.
    bool(CLAP_ABI* init)(const plugin* plugin);
    void(CLAP_ABI* destroy)(const plugin* plugin);
    // The rate and both frame limits hold until deactivate, so memory is allocated here rather
    // than in process, which runs on the audio thread.
    bool(CLAP_ABI* activate)(const plugin* plugin, double sample_rate, uint32_t min_frames_count,
                             uint32_t max_frames_count);
    void(CLAP_ABI* deactivate)(const plugin* plugin);
    bool(CLAP_ABI* start_processing)(const plugin* plugin);
    void(CLAP_ABI* stop_processing)(const plugin* plugin);
    // Clears running state such as filter memories and envelopes while parameter values stay as
    // they are.
    void(CLAP_ABI* reset)(const plugin* plugin);
    process_status(CLAP_ABI* process)(const plugin* plugin, const clap::process* process);
    // Gives a pointer to the table for that ID, or null if it is not supported. The table must
    // live as long as the plug-in, because hosts keep the pointer.
    const void*(CLAP_ABI* get_extension)(const plugin* plugin, const char* id);
    void(CLAP_ABI* on_main_thread)(const plugin* plugin);
};

struct host {
    clap::version clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // The mirror of plugin::get_extension. Null is a normal answer, so test each table before use.
    const void*(CLAP_ABI* get_extension)(const host* host, const char* extension_id);
    // Asks for a deactivate and a new activate, which is how an active plug-in gets to change its
    // latency or ports. The host acts later, not within this call.
    void(CLAP_ABI* request_restart)(const host* host);
    void(CLAP_ABI* request_process)(const host* host);
    // Leads to a later plugin::on_main_thread, which lets the audio thread hand over work it may
    // not do itself.
    void(CLAP_ABI* request_callback)(const host* host);
};

// ---- streams -----------------------------------------------------------------------
// Both may move fewer bytes than asked; read returns 0 at the end, -1 on error.
struct istream {
    void* ctx;
    // A short read is not the end: if 1000 bytes were asked for and 512 came, ask again for the
    // other 488, and stop only at 0 or below.
    int64_t(CLAP_ABI* read)(const istream* stream, void* buffer, uint64_t size);
};

struct ostream {
    void* ctx;
    // Loop here too, moving buffer on by the returned count until everything is written; a
    // negative result is an error.
    int64_t(CLAP_ABI* write)(const ostream* stream, const void* buffer, uint64_t size);
};

// ---- extension IDs -----------------------------------------------------------------
constexpr const char* EXT_AUDIO_PORTS = "clap.audio-ports";
constexpr const char* EXT_PARAMS = "clap.params";
constexpr const char* EXT_STATE = "clap.state";
constexpr const char* EXT_LATENCY = "clap.latency";
constexpr const char* EXT_TAIL = "clap.tail";
constexpr const char* EXT_RENDER = "clap.render";
constexpr const char* EXT_GUI = "clap.gui";
constexpr const char* EXT_TIMER_SUPPORT = "clap.timer-support";
constexpr const char* EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";
constexpr const char* EXT_THREAD_CHECK = "clap.thread-check";
constexpr const char* EXT_LOG = "clap.log";
constexpr const char* EXT_NOTE_PORTS = "clap.note-ports";
// The revision suffix is part of the ID, so a lookup without it finds nothing.
constexpr const char* EXT_STATE_CONTEXT = "clap.state-context/2";
constexpr const char* EXT_PRESET_LOAD = "clap.preset-load/2";
// The draft name of the extension above. The same plugin_preset_load table serves under both IDs,
// so a plug-in can answer hosts that know only the older name.
constexpr const char* EXT_PRESET_LOAD_COMPAT = "clap.preset-load.draft/2";

// ---- audio-ports -------------------------------------------------------------------
constexpr uint32_t AUDIO_PORT_IS_MAIN = 1u << 0;
constexpr uint32_t AUDIO_PORT_SUPPORTS_64BITS = 1u << 1;
constexpr uint32_t AUDIO_PORT_PREFERS_64BITS = 1u << 2;
constexpr uint32_t AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3;
constexpr const char* PORT_MONO = "mono";
constexpr const char* PORT_STEREO = "stereo";

enum : uint32_t {
    // New names may be announced while the plug-in is active. The other changes in this group need
    // it deactivated first.
    AUDIO_PORTS_RESCAN_NAMES = 1u << 0,
    AUDIO_PORTS_RESCAN_FLAGS = 1u << 1,
    AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1u << 2,
    AUDIO_PORTS_RESCAN_PORT_TYPE = 1u << 3,
    AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1u << 4,
    AUDIO_PORTS_RESCAN_LIST = 1u << 5,
};

struct audio_port_info {
    // Identifies the port across rescans, whereas the index given to get() is only its place in
    // the current list.
    clap::id id;
    char name[NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // The id of the port on the opposite side that may share its buffers with this one, or
    // INVALID_ID to rule out in-place processing.
    clap::id in_place_pair;
};

struct plugin_audio_ports {
    // Inputs and outputs are counted and indexed separately, so index 0 exists once on each side.
    uint32_t(CLAP_ABI* count)(const plugin* plugin, bool is_input);
    bool(CLAP_ABI* get)(const plugin* plugin, uint32_t index, bool is_input, audio_port_info* info);
};

struct host_audio_ports {
    bool(CLAP_ABI* is_rescan_flag_supported)(const host* host, uint32_t flag);
    void(CLAP_ABI* rescan)(const host* host, uint32_t flags);
};

// ---- params ------------------------------------------------------------------------
enum : uint32_t {
    PARAM_IS_STEPPED = 1u << 0,
    PARAM_IS_PERIODIC = 1u << 1,
    PARAM_IS_HIDDEN = 1u << 2,
    PARAM_IS_READONLY = 1u << 3,
    PARAM_IS_BYPASS = 1u << 4,
    PARAM_IS_AUTOMATABLE = 1u << 5,
    PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1u << 6,
    PARAM_IS_AUTOMATABLE_PER_KEY = 1u << 7,
    PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1u << 8,
    PARAM_IS_AUTOMATABLE_PER_PORT = 1u << 9,
    PARAM_IS_MODULATABLE = 1u << 10,
    PARAM_IS_MODULATABLE_PER_NOTE_ID = 1u << 11,
    PARAM_IS_MODULATABLE_PER_KEY = 1u << 12,
    PARAM_IS_MODULATABLE_PER_CHANNEL = 1u << 13,
    PARAM_IS_MODULATABLE_PER_PORT = 1u << 14,
    PARAM_REQUIRES_PROCESS = 1u << 15,
    PARAM_IS_ENUM = 1u << 16,  // 1.2 on; hosts of 1.1 ignore it
};

enum : uint32_t {
    PARAM_RESCAN_VALUES = 1u << 0,
    PARAM_RESCAN_TEXT = 1u << 1,
    PARAM_RESCAN_INFO = 1u << 2,
    // The strongest of these: parameters may have appeared or vanished and old cookies are void,
    // so it is allowed only while the plug-in is deactivated.
    PARAM_RESCAN_ALL = 1u << 3,
};

enum : uint32_t {
    PARAM_CLEAR_ALL = 1u << 0,
    PARAM_CLEAR_AUTOMATIONS = 1u << 1,
    PARAM_CLEAR_MODULATIONS = 1u << 2,
};

// min, max and default are plain values.
struct param_info {
    // What events, get_value and automation refer to. It has to stay the same between versions of
    // a plug-in, while param_index serves only for listing.
    clap::id id;
    uint32_t flags;
    void* cookie;
    char name[NAME_SIZE];
    char module[PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

struct plugin_params {
    uint32_t(CLAP_ABI* count)(const plugin* plugin);
    bool(CLAP_ABI* get_info)(const plugin* plugin, uint32_t param_index, param_info* info);
    bool(CLAP_ABI* get_value)(const plugin* plugin, id param_id, double* out_value);
    // The capacity counts the terminator, so longer text has to be cut to out_buffer_capacity - 1
    // characters.
    bool(CLAP_ABI* value_to_text)(const plugin* plugin, id param_id, double value, char* out_buffer,
                                  uint32_t out_buffer_capacity);
    bool(CLAP_ABI* text_to_value)(const plugin* plugin, id param_id, const char* param_value_text, double* out_value);
    // Carries parameter events both ways when no audio is being processed. It does not run at the
    // same time as process, which handles the same events itself.
    void(CLAP_ABI* flush)(const plugin* plugin, const input_events* in, const output_events* out);
};

struct host_params {
    void(CLAP_ABI* rescan)(const host* host, uint32_t flags);
    void(CLAP_ABI* clear)(const host* host, id param_id, uint32_t flags);
    void(CLAP_ABI* request_flush)(const host* host);
};

// ---- state -------------------------------------------------------------------------
struct plugin_state {
    bool(CLAP_ABI* save)(const plugin* plugin, const ostream* stream);
    bool(CLAP_ABI* load)(const plugin* plugin, const istream* stream);
};

struct host_state {
    void(CLAP_ABI* mark_dirty)(const host* host);
};

enum : uint32_t {
    STATE_CONTEXT_FOR_PRESET = 1,
    STATE_CONTEXT_FOR_DUPLICATE = 2,
    STATE_CONTEXT_FOR_PROJECT = 3,
};

struct plugin_state_context {
    bool(CLAP_ABI* save)(const plugin* plugin, const ostream* stream, uint32_t context_type);
    bool(CLAP_ABI* load)(const plugin* plugin, const istream* stream, uint32_t context_type);
};

// ---- preset-load -------------------------------------------------------------------
enum : uint32_t {
    // For a file, location is its path. For a preset inside the plug-in, location is null and
    // load_key picks the preset.
    PRESET_DISCOVERY_LOCATION_FILE = 0,
    PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};

struct plugin_preset_load {
    bool(CLAP_ABI* from_location)(const plugin* plugin, uint32_t location_kind, const char* location,
                                  const char* load_key);
};

struct host_preset_load {
    void(CLAP_ABI* on_error)(const host* host, uint32_t location_kind, const char* location, const char* load_key,
                             int32_t os_error, const char* msg);
    void(CLAP_ABI* loaded)(const host* host, uint32_t location_kind, const char* location, const char* load_key);
};

// ---- latency, tail, render ---------------------------------------------------------
struct plugin_latency {
    // In frames. It may change only during activate, so an active plug-in with a new value calls
    // host::request_restart first.
    uint32_t(CLAP_ABI* get)(const plugin* plugin);
};

struct host_latency {
    void(CLAP_ABI* changed)(const host* host);
};

struct plugin_tail {
    uint32_t(CLAP_ABI* get)(const plugin* plugin);  // INT32_MAX and above: infinite
};

struct host_tail {
    void(CLAP_ABI* changed)(const host* host);
};

using plugin_render_mode = int32_t;
enum : plugin_render_mode {
    RENDER_REALTIME = 0,
    RENDER_OFFLINE = 1,
};

struct plugin_render {
    bool(CLAP_ABI* has_hard_realtime_requirement)(const plugin* plugin);
    bool(CLAP_ABI* set)(const plugin* plugin, plugin_render_mode mode);
};

// ---- gui ---------------------------------------------------------------------------
constexpr const char* WINDOW_API_WIN32 = "win32";
constexpr const char* WINDOW_API_COCOA = "cocoa";
constexpr const char* WINDOW_API_UIKIT = "uikit";
constexpr const char* WINDOW_API_X11 = "x11";
constexpr const char* WINDOW_API_WAYLAND = "wayland";

struct window {
    // One of the WINDOW_API_ strings; it decides which member of the union is valid.
    const char* api;
    union {
        void* cocoa;
        void* uikit;
        // unsigned long is 8 bytes on 64-bit Linux but 4 on 64-bit Windows. The pointers beside it
        // keep the union at pointer size on both.
        unsigned long x11;  // an X11 Window ID
        void* win32;        // an HWND
        void* ptr;
    };
};

struct gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

// Sizes are physical pixels for x11 and win32.
struct plugin_gui {
    bool(CLAP_ABI* is_api_supported)(const plugin* plugin, const char* api, bool is_floating);
    bool(CLAP_ABI* get_preferred_api)(const plugin* plugin, const char** api, bool* is_floating);
    bool(CLAP_ABI* create)(const plugin* plugin, const char* api, bool is_floating);
    void(CLAP_ABI* destroy)(const plugin* plugin);
    bool(CLAP_ABI* set_scale)(const plugin* plugin, double scale);
    bool(CLAP_ABI* get_size)(const plugin* plugin, uint32_t* width, uint32_t* height);
    bool(CLAP_ABI* can_resize)(const plugin* plugin);
    bool(CLAP_ABI* get_resize_hints)(const plugin* plugin, gui_resize_hints* hints);
    // Rewrites the proposed width and height to the nearest size the plug-in can take, without
    // resizing. set_size then applies the result.
    bool(CLAP_ABI* adjust_size)(const plugin* plugin, uint32_t* width, uint32_t* height);
    bool(CLAP_ABI* set_size)(const plugin* plugin, uint32_t width, uint32_t height);
    bool(CLAP_ABI* set_parent)(const plugin* plugin, const window* window);
    bool(CLAP_ABI* set_transient)(const plugin* plugin, const window* window);
    void(CLAP_ABI* suggest_title)(const plugin* plugin, const char* title);
    bool(CLAP_ABI* show)(const plugin* plugin);
    bool(CLAP_ABI* hide)(const plugin* plugin);
};

struct host_gui {
    void(CLAP_ABI* resize_hints_changed)(const host* host);
    // True means the host accepted the request, which it may carry out later.
    bool(CLAP_ABI* request_resize)(const host* host, uint32_t width, uint32_t height);
    bool(CLAP_ABI* request_show)(const host* host);
    bool(CLAP_ABI* request_hide)(const host* host);
    // With was_destroyed true the host still calls plugin_gui::destroy, so the plug-in frees its
    // side there and not before.
    void(CLAP_ABI* closed)(const host* host, bool was_destroyed);
};

// ---- timers and file descriptors ---------------------------------------------------
// Any timer ID is possible, 0 included.
struct plugin_timer_support {
    void(CLAP_ABI* on_timer)(const plugin* plugin, id timer_id);
};

struct host_timer_support {
    // Writes the new timer's ID to *timer_id. Keep the returned bool as the sign of a running
    // timer, as the ID itself has no value to spare for "none".
    bool(CLAP_ABI* register_timer)(const host* host, uint32_t period_ms, id* timer_id);
    bool(CLAP_ABI* unregister_timer)(const host* host, id timer_id);
};

using posix_fd_flags = uint32_t;
enum : posix_fd_flags {
    POSIX_FD_READ = 1u << 0,
    POSIX_FD_WRITE = 1u << 1,
    POSIX_FD_ERROR = 1u << 2,
};

struct plugin_posix_fd_support {
    void(CLAP_ABI* on_fd)(const plugin* plugin, int fd, posix_fd_flags flags);
};

struct host_posix_fd_support {
    bool(CLAP_ABI* register_fd)(const host* host, int fd, posix_fd_flags flags);
    bool(CLAP_ABI* modify_fd)(const host* host, int fd, posix_fd_flags flags);
    bool(CLAP_ABI* unregister_fd)(const host* host, int fd);
};

// ---- thread-check and log ----------------------------------------------------------
// For diagnostics only: some hosts answer by "inside the audio callback".
struct host_thread_check {
    bool(CLAP_ABI* is_main_thread)(const host* host);
    bool(CLAP_ABI* is_audio_thread)(const host* host);
};

using log_severity = int32_t;
enum : log_severity {
    LOG_DEBUG = 0,
    LOG_INFO = 1,
    LOG_WARNING = 2,
    LOG_ERROR = 3,
    LOG_FATAL = 4,
    // The misbehaving levels are numbered above LOG_FATAL, so a filter such as severity >=
    // LOG_ERROR lets them through as well.
    LOG_HOST_MISBEHAVING = 5,
    LOG_PLUGIN_MISBEHAVING = 6,
};

struct host_log {
    void(CLAP_ABI* log)(const host* host, log_severity severity, const char* msg);
};

// ---- layout checks -----------------------------------------------------------------
#if defined(__x86_64__) || defined(_WIN64)
#define CLAP_BY_TARGET(x64, win32, lin32) (x64)
#elif defined(_WIN32)
// _WIN32 is also defined on 64-bit Windows, so the 64-bit test has to come first.
#define CLAP_BY_TARGET(x64, win32, lin32) (win32)
#else
#define CLAP_BY_TARGET(x64, win32, lin32) (lin32)
#endif
// For values that follow from pointer size alone. CLAP_BY_TARGET is needed where the alignment of
// 64-bit members matters too.
#define CLAP_BY_WIDTH(x64, x32) CLAP_BY_TARGET(x64, x32, x32)

static_assert(sizeof(bool) == 1, "bool");
static_assert(sizeof(version) == 12 && alignof(version) == 4, "version");
static_assert(sizeof(plugin_entry) == CLAP_BY_WIDTH(40, 24) && offsetof(plugin_entry, init) == CLAP_BY_WIDTH(16, 12) &&
                  offsetof(plugin_entry, deinit) == CLAP_BY_WIDTH(24, 16) &&
                  offsetof(plugin_entry, get_factory) == CLAP_BY_WIDTH(32, 20),
              "plugin_entry");
static_assert(sizeof(plugin_factory) == CLAP_BY_WIDTH(24, 12) &&
                  offsetof(plugin_factory, get_plugin_descriptor) == CLAP_BY_WIDTH(8, 4) &&
                  offsetof(plugin_factory, create_plugin) == CLAP_BY_WIDTH(16, 8),
              "plugin_factory");
// 12 bytes of version padded to 16 plus nine 8-byte pointers make 88; without the padding, 12 plus
// nine 4-byte pointers make 48.
static_assert(sizeof(plugin_descriptor) == CLAP_BY_WIDTH(88, 48) && offsetof(plugin_descriptor, id) == CLAP_BY_WIDTH(16, 12) &&
                  offsetof(plugin_descriptor, name) == CLAP_BY_WIDTH(24, 16) &&
                  offsetof(plugin_descriptor, vendor) == CLAP_BY_WIDTH(32, 20) &&
                  offsetof(plugin_descriptor, url) == CLAP_BY_WIDTH(40, 24) &&
                  offsetof(plugin_descriptor, manual_url) == CLAP_BY_WIDTH(48, 28) &&
                  offsetof(plugin_descriptor, support_url) == CLAP_BY_WIDTH(56, 32) &&
                  offsetof(plugin_descriptor, version) == CLAP_BY_WIDTH(64, 36) &&
                  offsetof(plugin_descriptor, description) == CLAP_BY_WIDTH(72, 40) &&
                  offsetof(plugin_descriptor, features) == CLAP_BY_WIDTH(80, 44),
              "plugin_descriptor");
static_assert(sizeof(plugin) == CLAP_BY_WIDTH(96, 48) && offsetof(plugin, plugin_data) == CLAP_BY_WIDTH(8, 4) &&
                  offsetof(plugin, init) == CLAP_BY_WIDTH(16, 8) && offsetof(plugin, destroy) == CLAP_BY_WIDTH(24, 12) &&
                  offsetof(plugin, activate) == CLAP_BY_WIDTH(32, 16) &&
                  offsetof(plugin, deactivate) == CLAP_BY_WIDTH(40, 20) &&
                  offsetof(plugin, start_processing) == CLAP_BY_WIDTH(48, 24) &&
                  offsetof(plugin, stop_processing) == CLAP_BY_WIDTH(56, 28) &&
                  offsetof(plugin, reset) == CLAP_BY_WIDTH(64, 32) && offsetof(plugin, process) == CLAP_BY_WIDTH(72, 36) &&
                  offsetof(plugin, get_extension) == CLAP_BY_WIDTH(80, 40) &&
                  offsetof(plugin, on_main_thread) == CLAP_BY_WIDTH(88, 44),
              "plugin");
static_assert(sizeof(host) == CLAP_BY_WIDTH(88, 48) && offsetof(host, host_data) == CLAP_BY_WIDTH(16, 12) &&
                  offsetof(host, name) == CLAP_BY_WIDTH(24, 16) && offsetof(host, vendor) == CLAP_BY_WIDTH(32, 20) &&
                  offsetof(host, url) == CLAP_BY_WIDTH(40, 24) && offsetof(host, version) == CLAP_BY_WIDTH(48, 28) &&
                  offsetof(host, get_extension) == CLAP_BY_WIDTH(56, 32) &&
                  offsetof(host, request_restart) == CLAP_BY_WIDTH(64, 36) &&
                  offsetof(host, request_process) == CLAP_BY_WIDTH(72, 40) &&
                  offsetof(host, request_callback) == CLAP_BY_WIDTH(80, 44),
              "host");
// Both 32-bit targets arrive at 40 bytes because 40 is already a multiple of 8. Only the alignment
// shows the difference between them.
static_assert(sizeof(process) == CLAP_BY_TARGET(64, 40, 40) && alignof(process) == CLAP_BY_TARGET(8, 8, 4) &&
                  offsetof(process, frames_count) == 8 && offsetof(process, transport) == CLAP_BY_WIDTH(16, 12) &&
                  offsetof(process, audio_inputs) == CLAP_BY_WIDTH(24, 16) &&
                  offsetof(process, audio_outputs) == CLAP_BY_WIDTH(32, 20) &&
                  offsetof(process, audio_inputs_count) == CLAP_BY_WIDTH(40, 24) &&
                  offsetof(process, audio_outputs_count) == CLAP_BY_WIDTH(44, 28) &&
                  offsetof(process, in_events) == CLAP_BY_WIDTH(48, 32) &&
                  offsetof(process, out_events) == CLAP_BY_WIDTH(56, 36),
              "process");
static_assert(sizeof(audio_buffer) == CLAP_BY_WIDTH(32, 24) && alignof(audio_buffer) == CLAP_BY_TARGET(8, 8, 4) &&
                  offsetof(audio_buffer, data64) == CLAP_BY_WIDTH(8, 4) &&
                  offsetof(audio_buffer, channel_count) == CLAP_BY_WIDTH(16, 8) &&
                  offsetof(audio_buffer, latency) == CLAP_BY_WIDTH(20, 12) &&
                  offsetof(audio_buffer, constant_mask) == CLAP_BY_WIDTH(24, 16),
              "audio_buffer");
static_assert(sizeof(event_header) == 16 && alignof(event_header) == 4 && offsetof(event_header, time) == 4 &&
                  offsetof(event_header, space_id) == 8 && offsetof(event_header, type) == 10 &&
                  offsetof(event_header, flags) == 12,
              "event_header");
static_assert(sizeof(event_param_value) == CLAP_BY_TARGET(56, 48, 44) && offsetof(event_param_value, param_id) == 16 &&
                  offsetof(event_param_value, cookie) == CLAP_BY_WIDTH(24, 20) &&
                  offsetof(event_param_value, note_id) == CLAP_BY_WIDTH(32, 24) &&
                  offsetof(event_param_value, port_index) == CLAP_BY_WIDTH(36, 28) &&
                  offsetof(event_param_value, channel) == CLAP_BY_WIDTH(38, 30) &&
                  offsetof(event_param_value, key) == CLAP_BY_WIDTH(40, 32) &&
                  offsetof(event_param_value, value) == CLAP_BY_TARGET(48, 40, 36),
              "event_param_value");
static_assert(sizeof(event_param_mod) == sizeof(event_param_value) &&
                  offsetof(event_param_mod, amount) == offsetof(event_param_value, value),
              "event_param_mod");
static_assert(sizeof(event_param_gesture) == 20 && offsetof(event_param_gesture, param_id) == 16, "event_param_gesture");
// header and flags fill 20 bytes. i686 Linux puts song_pos_beats right there, while the other
// targets pad to 24, so every later offset differs by 4, as does the total of 100 against 104.
static_assert(sizeof(event_transport) == CLAP_BY_TARGET(104, 104, 100) && offsetof(event_transport, flags) == 16 &&
                  offsetof(event_transport, song_pos_beats) == CLAP_BY_TARGET(24, 24, 20) &&
                  offsetof(event_transport, song_pos_seconds) == CLAP_BY_TARGET(32, 32, 28) &&
                  offsetof(event_transport, tempo) == CLAP_BY_TARGET(40, 40, 36) &&
                  offsetof(event_transport, tempo_inc) == CLAP_BY_TARGET(48, 48, 44) &&
                  offsetof(event_transport, loop_start_beats) == CLAP_BY_TARGET(56, 56, 52) &&
                  offsetof(event_transport, loop_end_beats) == CLAP_BY_TARGET(64, 64, 60) &&
                  offsetof(event_transport, loop_start_seconds) == CLAP_BY_TARGET(72, 72, 68) &&
                  offsetof(event_transport, loop_end_seconds) == CLAP_BY_TARGET(80, 80, 76) &&
                  offsetof(event_transport, bar_start) == CLAP_BY_TARGET(88, 88, 84) &&
                  offsetof(event_transport, bar_number) == CLAP_BY_TARGET(96, 96, 92) &&
                  offsetof(event_transport, tsig_num) == CLAP_BY_TARGET(100, 100, 96) &&
                  offsetof(event_transport, tsig_denom) == CLAP_BY_TARGET(102, 102, 98),
              "event_transport");
static_assert(sizeof(input_events) == CLAP_BY_WIDTH(24, 12) && offsetof(input_events, size) == CLAP_BY_WIDTH(8, 4) &&
                  offsetof(input_events, get) == CLAP_BY_WIDTH(16, 8),
              "input_events");
static_assert(sizeof(output_events) == CLAP_BY_WIDTH(16, 8) && offsetof(output_events, try_push) == CLAP_BY_WIDTH(8, 4),
              "output_events");
static_assert(sizeof(istream) == CLAP_BY_WIDTH(16, 8) && offsetof(istream, read) == CLAP_BY_WIDTH(8, 4), "istream");
static_assert(sizeof(ostream) == CLAP_BY_WIDTH(16, 8) && offsetof(ostream, write) == CLAP_BY_WIDTH(8, 4), "ostream");
static_assert(sizeof(audio_port_info) == CLAP_BY_WIDTH(288, 276) && offsetof(audio_port_info, name) == 4 &&
                  offsetof(audio_port_info, flags) == 260 && offsetof(audio_port_info, channel_count) == 264 &&
                  offsetof(audio_port_info, port_type) == CLAP_BY_WIDTH(272, 268) &&
                  offsetof(audio_port_info, in_place_pair) == CLAP_BY_WIDTH(280, 272),
              "audio_port_info");
// On 32-bit Windows module ends at 268 + 1024 = 1292 and min_value is padded to 1296, which
// happens to equal the 64-bit offset. i686 Linux leaves it at 1292.
static_assert(sizeof(param_info) == CLAP_BY_TARGET(1320, 1320, 1316) && offsetof(param_info, flags) == 4 &&
                  offsetof(param_info, cookie) == 8 && offsetof(param_info, name) == CLAP_BY_WIDTH(16, 12) &&
                  offsetof(param_info, module) == CLAP_BY_WIDTH(272, 268) &&
                  offsetof(param_info, min_value) == CLAP_BY_TARGET(1296, 1296, 1292) &&
                  offsetof(param_info, max_value) == CLAP_BY_TARGET(1304, 1304, 1300) &&
                  offsetof(param_info, default_value) == CLAP_BY_TARGET(1312, 1312, 1308),
              "param_info");
static_assert(sizeof(window) == CLAP_BY_WIDTH(16, 8) && offsetof(window, x11) == CLAP_BY_WIDTH(8, 4), "window");
static_assert(sizeof(gui_resize_hints) == 12 && alignof(gui_resize_hints) == 4 &&
                  offsetof(gui_resize_hints, can_resize_vertically) == 1 &&
                  offsetof(gui_resize_hints, preserve_aspect_ratio) == 2 &&
                  offsetof(gui_resize_hints, aspect_ratio_width) == 4 &&
                  offsetof(gui_resize_hints, aspect_ratio_height) == 8,
              "gui_resize_hints");

// The function tables: one pointer per slot, in order.
template <typename Table>
constexpr bool slots(size_t count) {
    // Compares the size only, so two swapped slots would pass. That is why some of the asserts
    // below also pin single offsets.
    return sizeof(Table) == count * sizeof(void*);
}
static_assert(slots<plugin_audio_ports>(2) && slots<host_audio_ports>(2), "audio-ports tables");
static_assert(slots<plugin_params>(6) && offsetof(plugin_params, flush) == 5 * sizeof(void*) && slots<host_params>(3),
              "params tables");
static_assert(slots<plugin_state>(2) && slots<host_state>(1) && slots<plugin_state_context>(2), "state tables");
static_assert(slots<plugin_preset_load>(1) && slots<host_preset_load>(2), "preset-load tables");
static_assert(slots<plugin_latency>(1) && slots<host_latency>(1) && slots<plugin_tail>(1) && slots<host_tail>(1),
              "latency and tail tables");
static_assert(slots<plugin_render>(2), "render table");
// Counting from 0, set_parent is slot 10 and hide slot 14, the last of 15. Pinning one in the
// middle and the last catches an entry that was moved across them.
static_assert(slots<plugin_gui>(15) && offsetof(plugin_gui, set_parent) == 10 * sizeof(void*) &&
                  offsetof(plugin_gui, hide) == 14 * sizeof(void*) && slots<host_gui>(5),
              "gui tables");
static_assert(slots<plugin_timer_support>(1) && slots<host_timer_support>(2) && slots<plugin_posix_fd_support>(1) &&
                  slots<host_posix_fd_support>(3),
              "timer and fd tables");
static_assert(slots<host_thread_check>(2) && slots<host_log>(1), "thread-check and log tables");
#undef CLAP_BY_WIDTH
#undef CLAP_BY_TARGET

}  // namespace clap
