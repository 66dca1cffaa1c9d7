/*
 * Fixes at compile time what host and plug-in must agree on across the module boundary: IDs,
 * vtable slots and structure layouts. A host gets an IPluginFactory from the module's entry point,
 * creates a component through it and reaches the other interfaces by passing their iid to
 * queryInterface. Audio then flows through IAudioProcessor::process, where one ProcessData carries
 * the buffers, parameter queues, events and transport of a block. Parameters go through
 * IEditController, and the editor through IPlugView. The static_asserts at the end stop the build
 * when a structure's layout drifts.
 */
#pragma once
// Our own declaration of the VST3 binary interface, usable by plug-ins and hosts
// alike: scalar types, result codes, interface IDs, the interfaces with their
// methods in vtable order, the structures, and the module entry points.
//
// The interfaces are C++ classes with pure virtual methods and no destructor: a
// virtual destructor would add vtable slots the host does not expect. Every
// method carries VST3_API, which is __stdcall on 32-bit Windows (where the host
// pushes `this` and the callee pops the arguments) and the platform's only
// convention elsewhere. The declarations live in a named namespace: with
// internal linkage the compiler may prove no class overrides a method and turn a
// call through an interface pointer into a pure-virtual trap.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// _WIN32 is defined on 64-bit Windows too, so the test above needs the second condition.
#define VST3_API __stdcall
#else
#define VST3_API
#endif

namespace vst3 {

using int8 = char;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using tresult = int32;
// One byte: never C++ bool in a structure or an argument.
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using TUID = int8[16];
// ASCII identifiers; in createInstance it points at 16 raw class-ID bytes.
using FIDString = const char8*;
using CString = const char8*;
using String128 = char16[128];
using ParamID = uint32;
using ParamValue = double;
using UnitID = int32;
using ProgramListID = int32;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using KnobMode = int32;
using SpeakerArrangement = uint64;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using CtrlNumber = int16;
using UCoord = int32;
using TimerInterval = uint64;
using FileDescriptor = int;

// Windows uses the COM values; Linux and macOS small integers. kResultTrue is
// kResultOk on both, and hosts test for either.
#if defined(_WIN32)
constexpr tresult kResultOk = 0;
// Not negative, so a COM-style success test takes it for success; compare with kResultOk instead.
constexpr tresult kResultFalse = 1;
// The literal does not fit a signed 32-bit integer. The cast keeps the bit pattern, here
// -2147467262, which is what the other side compares.
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002);
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFF);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000E);
#else
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
// The one negative code in this set. Here a failure cannot be told by its sign, as it can with the
// COM values.
constexpr tresult kNoInterface = -1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif
constexpr tresult kResultTrue = kResultOk;

// An interface or class ID, declared as four 32-bit words and laid out in memory
// by the platform's rule: on Windows the first word and the two halves of the
// second are little-endian (a GUID); everywhere else every word is big-endian.
// The 32-digit text form (l1 l2 l3 l4 in hex) is the same on every platform.
struct Uid {
    // Single bytes give the structure a size of 16 and an alignment of 1, so it can stand wherever
    // a TUID is expected.
    uint8 bytes[16];

    // Being constexpr, it lets the IDs be built at compile time, with no initialization order to
    // mind when a module loads.
    static constexpr Uid fromWords(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
        // Zeroed first because, before C++20, a constexpr function may not declare an
        // uninitialized variable.
        Uid uid{};
#if defined(_WIN32)
        // The second word is two 16-bit halves, each little-endian, with the upper half first:
        // 0x156E45AE is stored as 6E 15 AE 45.
        const uint8 head[8] = {uint8(l1), uint8(l1 >> 8), uint8(l1 >> 16), uint8(l1 >> 24),
                               uint8(l2 >> 16), uint8(l2 >> 24), uint8(l2), uint8(l2 >> 8)};
#else
        // Highest byte first in both words: 0x156E45AE is stored as 15 6E 45 AE.
        const uint8 head[8] = {uint8(l1 >> 24), uint8(l1 >> 16), uint8(l1 >> 8), uint8(l1),
                               uint8(l2 >> 24), uint8(l2 >> 16), uint8(l2 >> 8), uint8(l2)};
#endif
        for (int i = 0; i < 8; ++i) uid.bytes[i] = head[i];
        // The last two words are stored alike on every platform. The shift runs 24, 16, 8, 0, so
        // 0x8358B348 becomes 83 58 B3 48.
        for (int i = 0; i < 4; ++i) {
            uid.bytes[8 + i] = uint8(l3 >> (24 - 8 * i));
            uid.bytes[12 + i] = uint8(l4 >> (24 - 8 * i));
        }
        return uid;
    }

    // Against 16 bytes from a host, which may be unaligned and are never null
    // when called through this.
    bool matches(const void* other) const {
        // Read as unsigned bytes, since TUID holds plain char: where that is signed, 0xE8 would
        // read as -24 and never equal the 232 stored here.
        const auto* b = static_cast<const uint8*>(other);
        for (int i = 0; i < 16; ++i)
            if (b[i] != bytes[i]) return false;
        return true;
    }
    // As the TUID argument of queryInterface and createInstance.
    const int8* tuid() const { return reinterpret_cast<const int8*>(bytes); }
    // Writes exactly 16 bytes and no terminator; out must have room for them.
    void copyTo(void* out) const {
        auto* b = static_cast<uint8*>(out);
        for (int i = 0; i < 16; ++i) b[i] = bytes[i];
    }
};

// The member hides the one inherited from the base, so Interface::iid names the interface's own
// ID. An interface declared without this line would silently answer to its base's ID. A static
// member adds nothing to the object's layout.
#define VST3_IID(l1, l2, l3, l4) static constexpr Uid iid = Uid::fromWords(l1, l2, l3, l4)

// Where the interface passes a reference (BusInfo&, ProcessData&, ...) the binary
// interface passes a plain pointer; it is declared as one here, so that a null
// from a broken host can be checked.

// ---- base interfaces ------------------------------------------------------

class FUnknown {
public:
    // The same ID as COM's IUnknown.
    VST3_IID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    // On success *obj holds the interface with a reference taken; on failure null.
    virtual tresult VST3_API queryInterface(const TUID iid, void** obj) = 0;
    // The counts returned here and by release are not to be built on: HostObject, for one, returns
    // 1 from both.
    virtual uint32 VST3_API addRef() = 0;
    virtual uint32 VST3_API release() = 0;
};

// Anything derived from this has five slots before its own first method: three from FUnknown and
// two here. initialize comes before other use of the object, and terminate before its last
// release.
class IPluginBase : public FUnknown {
public:
    VST3_IID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual tresult VST3_API initialize(FUnknown* context) = 0;
    virtual tresult VST3_API terminate() = 0;
};

// seek takes the mode as a plain int32, so other values can arrive and an implementation has to
// refuse them, as MemoryStream does.
enum SeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

class IBStream : public FUnknown {
public:
    VST3_IID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    // The count pointers may be null.
    virtual tresult VST3_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    // The buffer is not const although it is read from, so a caller with const data needs a cast
    // or a copy.
    virtual tresult VST3_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    // pos is relative to the place mode names and may be negative: with 100 bytes, -10 from
    // kIBSeekEnd leads to 90.
    virtual tresult VST3_API seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult VST3_API tell(int64* pos) = 0;
};

// ---- factory ------------------------------------------------------------

struct PFactoryInfo {
    // Flags are combined with OR. The jump from bit 0 to bit 3 belongs to the interface and must
    // not be closed up.
    enum : int32 { kNoFlags = 0, kClassesDiscardable = 1 << 0, kComponentNonDiscardable = 1 << 3, kUnicode = 1 << 4 };
    // The text arrays here and below have a fixed size that includes the terminator, so this one
    // holds 63 characters.
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};

// A value for cardinality, the largest int32: no fixed limit on the number of instances.
constexpr int32 kManyInstances = 0x7FFFFFFF;

// 16 + 4 + 32 puts name at 52, and its 64 bytes end the structure at 116. No padding arises, as
// the one int32 falls on a multiple of 4.
struct PClassInfo {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};

// Begins with the same fields as PClassInfo, so the additions start at 116.
struct PClassInfo2 {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};

// Not PClassInfo2 with wider text throughout: category and subCategories stay 8-bit. The 16-bit
// name takes 128 bytes, which moves classFlags from 116 to 180.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char16 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

// Classes are numbered from 0 to countClasses() - 1, and that index is what getClassInfo and its
// later variants take.
class IPluginFactory : public FUnknown {
public:
    VST3_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
    virtual tresult VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 VST3_API countClasses() = 0;
    virtual tresult VST3_API getClassInfo(int32 index, PClassInfo* info) = 0;
    // iid, like cid, points at 16 raw bytes in spite of its type. String functions must not touch
    // either: FUnknown's ID, for one, begins with a zero byte.
    virtual tresult VST3_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

// Derives from IPluginFactory, so its method takes the next slot and the earlier slots keep their
// places. New methods may only be added at the end of such a chain.
class IPluginFactory2 : public IPluginFactory {
public:
    VST3_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    virtual tresult VST3_API getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    VST3_IID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
    virtual tresult VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult VST3_API setHostContext(FUnknown* context) = 0;
};

// ---- component --------------------------------------------------------------

enum MediaTypes : int32 { kAudio = 0, kEvent = 1 };
// The interfaces take these values as plain int32 aliases, so a range check is up to whoever
// receives them.
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

// Three int32 and the 256-byte name put busType at 268 and flags at 272, for 276 bytes in all.
struct BusInfo {
    enum : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;  // -1: all channels
};

// getControllerClassId is the sixth slot, after the five inherited ones. Reordering the methods
// below would still compile but would make a host call the wrong one.
class IComponent : public IPluginBase {
public:
    VST3_IID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    virtual tresult VST3_API getControllerClassId(TUID classId) = 0;
    virtual tresult VST3_API setIoMode(IoMode mode) = 0;
    virtual int32 VST3_API getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo* bus) = 0;
    virtual tresult VST3_API getRoutingInfo(RoutingInfo* inInfo, RoutingInfo* outInfo) = 0;
    virtual tresult VST3_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult VST3_API setActive(TBool state) = 0;
    // The stream is lent for the call and is used from its current position, which need not be its
    // beginning.
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;
};

// ---- audio processor --------------------------------------------------------

enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

// One bit for each speaker, so an arrangement's channel count is its number of set bits:
// kArrStereo is 3, with two bits.
constexpr SpeakerArrangement kSpeakerL = 1 << 0;
constexpr SpeakerArrangement kSpeakerR = 1 << 1;
constexpr SpeakerArrangement kArrEmpty = 0;
// Mono has a bit of its own and is not the left speaker alone, so comparing with kSpeakerL does
// not detect it.
constexpr SpeakerArrangement kArrMono = SpeakerArrangement(1) << 19;
constexpr SpeakerArrangement kArrStereo = kSpeakerL | kSpeakerR;

constexpr uint32 kNoTail = 0;

// Three int32 fill 12 bytes, and the double then moves up to offset 16, which makes 24.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

// Four bytes of padding follow numChannels. The size is 24 even with 4-byte pointers, because the
// uint64 rounds it up to a multiple of 8.
struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;  // one bit per channel
    // Nothing in the bus says which member is in use: ProcessData::symbolicSampleSize decides it
    // for all buses of the block. Each member points to an array of numChannels channel pointers.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};

struct ProcessContext {
    // The first three describe the transport; the Valid bits tell which fields below hold
    // something, so test the bit before reading its field. Bits 0, 4 to 7 and 16 have no name
    // here, so state should be tested by mask and not compared as a whole.
    enum : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };
    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;  // the interface's own spelling
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    // state with its padding takes 8 bytes and eight 8-byte fields follow, which puts tempo at 72.
    // The assertion at the end catches a field inserted before it.
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    // Ends at 108; the doubles' alignment rounds the structure up to 112.
    int32 samplesToNextClock;
};

// Sample offsets count from the start of the block, and values are normalized. Point indices run
// from 0 to getPointCount() - 1.
class IParamValueQueue : public FUnknown {
public:
    VST3_IID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    virtual ParamID VST3_API getParameterId() = 0;
    virtual int32 VST3_API getPointCount() = 0;
    virtual tresult VST3_API getPoint(int32 index, int32* sampleOffset, ParamValue* value) = 0;
    virtual tresult VST3_API addPoint(int32 sampleOffset, ParamValue value, int32* index) = 0;
};

// The queues handed out belong to the list, and callers do not release them.
class IParameterChanges : public FUnknown {
public:
    VST3_IID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    virtual int32 VST3_API getParameterCount() = 0;
    virtual IParamValueQueue* VST3_API getParameterData(int32 index) = 0;
    // May return a queue that already exists for the ID, or null when there is none to give:
    // ParameterChanges returns null once its reserved room is used up. The result must be checked
    // before addPoint.
    virtual IParamValueQueue* VST3_API addParameterData(const ParamID* id, int32* index) = 0;
};

// The event structures are declared for their layout only: a stereo effect has
// no event buses. On 32-bit Windows the two note-expression events are packed to
// 4, which puts Event's union at offset 20 there.
struct NoteOnEvent {
    int16 channel;
    int16 pitch;
    float tuning;
    float velocity;
    int32 length;
    int32 noteId;
};
// Not a prefix of NoteOnEvent: velocity comes before noteId and tuning comes last, so the two
// cannot be read through one another.
struct NoteOffEvent {
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};
struct DataEvent {
    uint32 size;
    uint32 type;
    const uint8* bytes;
};
struct PolyPressureEvent {
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};
// The four 16-bit fields fill 8 bytes, so the pointer follows without padding: 16 bytes with
// 8-byte pointers, 12 with 4-byte ones.
struct ChordEvent {
    int16 root;
    int16 bassNote;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};
// One 16-bit field fewer than ChordEvent but the same size, as two bytes of padding come before
// the pointer.
struct ScaleEvent {
    int16 root;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};
#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(push, 4)
#endif
// The double falls at offset 8 with or without packing. What packing changes is the alignment, 4
// instead of 8, and with it the place of the union in Event.
struct NoteExpressionValueEvent {
    uint32 typeId;
    int32 noteId;
    double value;
};
// Three 32-bit fields end at 12. An 8-byte pointer moves up to 16 and makes 24 bytes; a 4-byte one
// stays at 12 and makes 16.
struct NoteExpressionTextEvent {
    uint32 typeId;
    int32 noteId;
    uint32 textLen;
    const TChar* text;
};
#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(pop)
#endif
struct LegacyMIDICCOutEvent {
    uint8 controlNumber;
    int8 channel;
    int8 value;
    int8 value2;
};
// The fields before the union end at 20. With 8-byte alignment the union starts at 24, and its
// largest member, 24 bytes of text event, makes 48. On 32-bit Windows it starts at 20, and the 20
// bytes of NoteOnEvent make 40.
struct Event {
    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    uint16 flags;
    // Selects the union member that may be read.
    uint16 type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

class IEventList : public FUnknown {
public:
    VST3_IID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
    virtual int32 VST3_API getEventCount() = 0;
    virtual tresult VST3_API getEvent(int32 index, Event* e) = 0;
    virtual tresult VST3_API addEvent(Event* e) = 0;
};

// Filled by the caller for one process() call. inputs and outputs point to arrays of numInputs and
// numOutputs buses, whose channel buffers hold numSamples samples. Input and output buffers may be
// the same memory, as processStereo allows, so an input sample must be read before its output is
// written.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    // Can be null as well: processStereo passes null unless it is given changes.
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;  // may be null
    IEventList* inputEvents;                    // may be null
    IEventList* outputEvents;                   // may be null
    ProcessContext* processContext;             // may be null
};

// Derives from FUnknown and not from IComponent, so a host gets it by queryInterface on the
// component. The usual order is setupProcessing while inactive, then setActive, setProcessing and
// process.
class IAudioProcessor : public FUnknown {
public:
    VST3_IID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    // The two pointers are arrays with one arrangement for each bus, numIns and numOuts long.
    virtual tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult VST3_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement* arr) = 0;
    virtual tresult VST3_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    // Counted in samples. When it changes, the host learns of it through restartComponent with
    // kLatencyChanged.
    virtual uint32 VST3_API getLatencySamples() = 0;
    virtual tresult VST3_API setupProcessing(ProcessSetup* setup) = 0;
    virtual tresult VST3_API setProcessing(TBool state) = 0;
    virtual tresult VST3_API process(ProcessData* data) = 0;
    virtual uint32 VST3_API getTailSamples() = 0;
};

class IProcessContextRequirements : public FUnknown {
public:
    VST3_IID(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
    virtual uint32 VST3_API getProcessContextRequirements() = 0;
};

// ---- edit controller --------------------------------------------------------

struct ParameterInfo {
    // The values go up to bit 16, so flags needs its full 32 bits; the gap between bits 4 and 15
    // is part of the interface.
    enum : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;  // 0 continuous, N: N + 1 discrete values
    // The ID and three 256-byte strings put stepCount at 772, so this double falls on 776, a
    // multiple of 8, without padding.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

// The largest uint32, so an ordinary parameter must not use it as its ID.
constexpr ParamID kNoParamId = 0xFFFFFFFF;

// Combined with OR, so that one restartComponent call can report several changes.
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
};

// Implemented by the host and called by the plug-in. A change made in the editor is sent as
// beginEdit, one or more performEdit calls and endEdit with the same ID, which lets the host treat
// it as one gesture.
class IComponentHandler : public FUnknown {
public:
    VST3_IID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    virtual tresult VST3_API beginEdit(ParamID id) = 0;
    virtual tresult VST3_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult VST3_API endEdit(ParamID id) = 0;
    virtual tresult VST3_API restartComponent(int32 flags) = 0;
};

// Declared ahead because createView returns a pointer to it before the class itself is defined.
class IPlugView;

// IEditController's setState and getState share their C++ names and signatures
// with IComponent's, and one class implementing both could not tell the two
// apart. Only the slot order is binary interface, so here the controller's two
// carry names of their own.
class IEditController : public IPluginBase {
public:
    VST3_IID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    // Receives the component's saved state, not the controller's own, so that the controller can
    // show the same values.
    virtual tresult VST3_API setComponentState(IBStream* state) = 0;
    virtual tresult VST3_API setControllerState(IBStream* state) = 0;
    virtual tresult VST3_API getControllerState(IBStream* state) = 0;
    virtual int32 VST3_API getParameterCount() = 0;
    // paramIndex is a position from 0 to getParameterCount() - 1, not an ID. The two can differ:
    // pelta3::describe gives the program change the number after the last real parameter but an ID
    // of its own.
    virtual tresult VST3_API getParameterInfo(int32 paramIndex, ParameterInfo* info) = 0;
    // As a parameter, String128 is just a char16 pointer: sizeof(string) gives a pointer's size,
    // so the limit of 128 units must be written out.
    virtual tresult VST3_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult VST3_API getParamValueByString(ParamID id, TChar* string, ParamValue* valueNormalized) = 0;
    virtual ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue VST3_API getParamNormalized(ParamID id) = 0;
    virtual tresult VST3_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult VST3_API setComponentHandler(IComponentHandler* handler) = 0;
    // The caller receives the view with a reference to release; pelta3::View starts its count at 1
    // for this.
    virtual IPlugView* VST3_API createView(FIDString name) = 0;
};

enum KnobModes : int32 { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

// Derives from FUnknown, so unlike the factories it does not extend IEditController's slots. It
// must be asked for separately, and an object offering both has two vtables.
class IEditController2 : public FUnknown {
public:
    VST3_IID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
    virtual tresult VST3_API setKnobMode(KnobMode mode) = 0;
    // A nonzero onlyCheck asks whether there is help to show, without opening it.
    virtual tresult VST3_API openHelp(TBool onlyCheck) = 0;
    virtual tresult VST3_API openAboutBox(TBool onlyCheck) = 0;
};

// ---- units and programs -----------------------------------------------------

constexpr UnitID kRootUnitId = 0;
// What the root unit has as its parent. Root itself is 0, so 0 cannot stand for none here.
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

// Two int32 and 256 bytes of name put programListId at 264. Its value is a list's ID, or
// kNoProgramListId for a unit without programs.
struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};

// Units and lists are counted by index but referred to by ID: getUnitInfo and getProgramListInfo
// take an index and return the ID that the other methods expect.
class IUnitInfo : public FUnknown {
public:
    VST3_IID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
    virtual int32 VST3_API getUnitCount() = 0;
    virtual tresult VST3_API getUnitInfo(int32 unitIndex, UnitInfo* info) = 0;
    virtual int32 VST3_API getProgramListCount() = 0;
    virtual tresult VST3_API getProgramListInfo(int32 listIndex, ProgramListInfo* info) = 0;
    virtual tresult VST3_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    // The attribute's name arrives as 8-bit text, while its value goes back as UTF-16 into a
    // buffer of 128 units.
    virtual tresult VST3_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                            String128 attributeValue) = 0;
    virtual tresult VST3_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult VST3_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                 String128 name) = 0;
    virtual UnitID VST3_API getSelectedUnit() = 0;
    virtual tresult VST3_API selectUnit(UnitID unitId) = 0;
    virtual tresult VST3_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                          UnitID* unitId) = 0;
    virtual tresult VST3_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

// ---- host objects -------------------------------------------------------------

class IHostApplication : public FUnknown {
public:
    VST3_IID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
    virtual tresult VST3_API getName(String128 name) = 0;
    // Takes the IDs as TUID where the factory takes FIDString; both come down to a char pointer to
    // 16 raw bytes.
    virtual tresult VST3_API createInstance(TUID cid, TUID iid, void** obj) = 0;
};

// Asked for by hosts; a single-component effect never offers it, since the host
// would connect the object to itself.
class IConnectionPoint : public FUnknown {
public:
    // No methods are declared, so this serves to recognise the ID in a query; nothing beyond
    // FUnknown can be called through it.
    VST3_IID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

// ---- editor view --------------------------------------------------------------

struct ViewRect {
    // Edges and not a size: the width is right - left, so a rectangle that does not start at 0
    // must not have right taken as its width.
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

// Type names are compared by content, as View does with strcmp; the host's pointer is a different
// one.
constexpr FIDString kPlatformTypeHWND = "HWND";
constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
constexpr FIDString kEditorViewType = "editor";

// The host's side of a view. resizeView is a request that may be refused, so the plug-in has to
// look at the result before it keeps a new size.
class IPlugFrame : public FUnknown {
public:
    VST3_IID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
    virtual tresult VST3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

// A view is given its frame by setFrame, then lives in the host's window from attached to removed.
// Calls such as getSize can come outside that span and must work without a window.
class IPlugView : public FUnknown {
public:
    VST3_IID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
    virtual tresult VST3_API isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult VST3_API attached(void* parent, FIDString type) = 0;
    virtual tresult VST3_API removed() = 0;
    virtual tresult VST3_API onWheel(float distance) = 0;
    virtual tresult VST3_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult VST3_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult VST3_API getSize(ViewRect* size) = 0;
    virtual tresult VST3_API onSize(ViewRect* newSize) = 0;
    virtual tresult VST3_API onFocus(TBool state) = 0;
    virtual tresult VST3_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult VST3_API canResize() = 0;
    // Corrects the proposed rectangle in place, so the host reads its answer from the same
    // structure.
    virtual tresult VST3_API checkSizeConstraint(ViewRect* rect) = 0;
};

// Offered by the view: the host tells it the screen's scale, before or after
// attached; kResultTrue only when the view draws at that scale.
class IPlugViewContentScaleSupport : public FUnknown {
public:
    VST3_IID(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
    virtual tresult VST3_API setContentScaleFactor(float factor) = 0;
};

namespace linux_ui {

class IEventHandler : public FUnknown {
public:
    VST3_IID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
    // Reports one descriptor as ready. A handler registered for several tells them apart by fd.
    virtual void VST3_API onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown {
public:
    VST3_IID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
    virtual void VST3_API onTimer() = 0;
};

// The host takes no reference on a registered handler: unregister it before the
// handler goes away.
class IRunLoop : public FUnknown {
public:
    VST3_IID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
    virtual tresult VST3_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult VST3_API unregisterEventHandler(IEventHandler* handler) = 0;
    // The interval is 64 bits wide, so a narrower constant such as View's kIdleMilliseconds is
    // widened in the call.
    virtual tresult VST3_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult VST3_API unregisterTimer(ITimerHandler* handler) = 0;
};

}  // namespace linux_ui

// ---- module entry points --------------------------------------------------------
// Every platform exports GetPluginFactory (VST3_API); Linux also ModuleEntry and
// ModuleExit, which hosts call after dlopen and before dlclose; Windows may
// export InitDll and ExitDll.
using GetFactoryProc = IPluginFactory* (VST3_API*)();
using ModuleEntryProc = bool (*)(void* sharedLibraryHandle);
using ModuleExitProc = bool (*)();

// ---- layout checks -----------------------------------------------------------------
#if defined(_WIN32) && !defined(_WIN64)
#define VST3_BY_TARGET(x64, win32) (win32)
#else
// Every target but 32-bit Windows takes the first number, which assumes 8-byte pointers; a 32-bit
// build for another system stops at the checks below.
#define VST3_BY_TARGET(x64, win32) (x64)
#endif
// The structure sizes below rest on these three, String128 being 128 units of 2 bytes.
static_assert(sizeof(TBool) == 1 && sizeof(char16) == 2 && sizeof(String128) == 256, "scalar sizes");
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448, "PFactoryInfo");
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, name) == 52, "PClassInfo");
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
                  offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, vendor) == 248 &&
                  offsetof(PClassInfo2, version) == 312 && offsetof(PClassInfo2, sdkVersion) == 376,
              "PClassInfo2");
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, classFlags) == 180 &&
                  offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
                  offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568,
              "PClassInfoW");
static_assert(sizeof(ViewRect) == 16, "ViewRect");
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272,
              "BusInfo");
static_assert(sizeof(RoutingInfo) == 12, "RoutingInfo");
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16, "ProcessSetup");
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
                  offsetof(AudioBusBuffers, channelBuffers32) == 16,
              "AudioBusBuffers");
// Five int32 end at 20. Eight-byte pointers start at 24, and seven of them make 80; four-byte
// pointers start at 20 and make 48.
static_assert(sizeof(ProcessData) == VST3_BY_TARGET(80, 48) && offsetof(ProcessData, inputs) == VST3_BY_TARGET(24, 20) &&
                  offsetof(ProcessData, outputs) == VST3_BY_TARGET(32, 24) &&
                  offsetof(ProcessData, inputParameterChanges) == VST3_BY_TARGET(40, 28) &&
                  offsetof(ProcessData, processContext) == VST3_BY_TARGET(72, 44),
              "ProcessData");
// The same numbers hold for 32-bit Windows, as the structure has no pointers and doubles are
// aligned to 8 there too.
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, tempo) == 72 &&
                  offsetof(ProcessContext, chord) == 88 && offsetof(ProcessContext, frameRate) == 96 &&
                  offsetof(ProcessContext, samplesToNextClock) == 104,
              "ProcessContext");
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, stepCount) == 772 &&
                  offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, flags) == 788,
              "ParameterInfo");
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264, "UnitInfo");
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260, "ProgramListInfo");
static_assert(sizeof(Event) == VST3_BY_TARGET(48, 40) && offsetof(Event, noteOn) == VST3_BY_TARGET(24, 20), "Event");
static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16 && sizeof(PolyPressureEvent) == 12, "note events");
static_assert(sizeof(DataEvent) == VST3_BY_TARGET(16, 12) && sizeof(ChordEvent) == VST3_BY_TARGET(16, 12) &&
                  sizeof(ScaleEvent) == VST3_BY_TARGET(16, 12),
              "data events");
static_assert(sizeof(NoteExpressionValueEvent) == 16 && sizeof(NoteExpressionTextEvent) == VST3_BY_TARGET(24, 16) &&
                  sizeof(LegacyMIDICCOutEvent) == 4,
              "note expression events");
#undef VST3_BY_TARGET

// The worked examples of the byte rule, on this platform.
constexpr bool uidIs(const Uid& uid, const uint8 (&expected)[16]) {
    // A plain loop because std::memcmp cannot be used in a constant expression. The array
    // parameter rejects a list longer than 16 bytes, while a shorter one would be filled up with
    // zeros.
    for (int i = 0; i < 16; ++i)
        if (uid.bytes[i] != expected[i]) return false;
    return true;
}
#if defined(_WIN32)
// The words 0xE831FF31 and 0xF2D54301 show both swaps: four bytes reversed, then two halves
// reversed one by one.
static_assert(uidIs(IComponent::iid, {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43, 0x92, 0x8E, 0xBB, 0xEE, 0x25,
                                      0x69, 0x78, 0x02}),
              "IComponent IID, COM layout");
static_assert(uidIs(IPluginFactory::iid, {0x1C, 0x81, 0x4D, 0x7A, 0x11, 0x52, 0x1F, 0x4A, 0xAE, 0xD9, 0xD2, 0xEE,
                                          0x0B, 0x43, 0xBF, 0x9F}),
              "IPluginFactory IID, COM layout");
#else
static_assert(uidIs(IComponent::iid, {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01, 0x92, 0x8E, 0xBB, 0xEE, 0x25,
                                      0x69, 0x78, 0x02}),
              "IComponent IID");
static_assert(uidIs(IPluginFactory::iid, {0x7A, 0x4D, 0x81, 0x1C, 0x52, 0x11, 0x4A, 0x1F, 0xAE, 0xD9, 0xD2, 0xEE,
                                          0x0B, 0x43, 0xBF, 0x9F}),
              "IPluginFactory IID");
#endif
// Outside the platform branches because its first two words, the ones whose byte order differs,
// are zero.
static_assert(uidIs(FUnknown::iid, {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}), "FUnknown IID");

}  // namespace vst3
