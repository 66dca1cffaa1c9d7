#pragma once
// The VST 2.4 binary interface between a host and an effect: the effect record,
// the opcodes both sides send, flags, process levels and categories. Plain
// declarations only, so that a host and a plug-in can both include it.
#include <cstddef>
#include <cstdint>

// Every function crossing the interface uses the C calling convention (cdecl on i686).
#if defined(_WIN32) && !defined(_WIN64)
#define VST2_CALL __cdecl
#else
#define VST2_CALL
#endif

// A four-character code, first character in the most significant byte.
constexpr int32_t vst2FourCharCode(const char (&code)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

constexpr int32_t kEffectMagic = vst2FourCharCode("VstP");  // 0x56737450
constexpr int32_t kVstVersion = 2400;

struct AEffect;

using HostCallback = intptr_t(VST2_CALL*)(AEffect* effect, int32_t opcode, int32_t index,
                                          intptr_t value, void* ptr, float opt);
using DispatcherProc = intptr_t(VST2_CALL*)(AEffect* effect, int32_t opcode, int32_t index,
                                            intptr_t value, void* ptr, float opt);
using ProcessProc = void(VST2_CALL*)(AEffect* effect, float** inputs, float** outputs,
                                     int32_t sampleFrames);
using ProcessDoubleProc = void(VST2_CALL*)(AEffect* effect, double** inputs, double** outputs,
                                           int32_t sampleFrames);
using SetParameterProc = void(VST2_CALL*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float(VST2_CALL*)(AEffect* effect, int32_t index);

// The exported entry point, VSTPluginMain (older name: main).
using PluginEntryProc = AEffect*(VST2_CALL*)(HostCallback host);

// The effect record the plug-in hands to the host. Natural alignment.
struct AEffect {
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process;  // old accumulating call
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities;  // old
    int32_t offQualities;   // old
    float ioRatio;          // old
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert(sizeof(void*) != 8 || sizeof(AEffect) == 192, "AEffect is 192 bytes on 64-bit targets");
static_assert(sizeof(void*) != 4 || sizeof(AEffect) == 144, "AEffect is 144 bytes on 32-bit targets");
static_assert(offsetof(AEffect, magic) == 0, "magic opens the record");

// The editor rectangle: the plug-in keeps it and hands the host a pointer to it.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

enum VstEffectFlags : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,  // old
    effFlagsHasVu = 1 << 2,    // old
    effFlagsCanMono = 1 << 3,  // old
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host to plug-in, through the dispatcher.
enum VstEffectOpcode : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,      // value: program number
    effGetProgram = 3,
    effSetProgramName = 4,  // ptr: name
    effGetProgramName = 5,  // ptr: receives the name
    effGetParamLabel = 6,   // index, ptr
    effGetParamDisplay = 7, // index, ptr
    effGetParamName = 8,    // index, ptr
    effGetVu = 9,           // old
    effSetSampleRate = 10,  // opt: rate
    effSetBlockSize = 11,   // value: frames
    effMainsChanged = 12,   // value: 1 resume, 0 suspend
    effEditGetRect = 13,    // ptr: receives an ERect*
    effEditOpen = 14,       // ptr: parent window
    effEditClose = 15,
    effEditDraw = 16,   // old
    effEditMouse = 17,  // old
    effEditKey = 18,    // old
    effEditIdle = 19,
    effEditTop = 20,    // old
    effEditSleep = 21,  // old
    effIdentify = 22,   // old; answered with 'NvEf'
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,  // index
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,  // old
    effGetProgramNameIndexed = 29,    // value: category, index, ptr
    effCopyProgram = 30,              // old
    effConnectInput = 31,             // old
    effConnectOutput = 32,            // old
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,    // old
    effGetDestinationBuffer = 37,  // old
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43,  // old
    effSetBypass = 44,
    effGetEffectName = 45,  // ptr
    effGetErrorText = 46,   // old
    effGetVendorString = 47,   // ptr
    effGetProductString = 48,  // ptr
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,  // ptr: text
    effGetTailSize = 52,
    effIdle = 53,             // old
    effGetIcon = 54,          // old
    effSetViewPosition = 55,  // old
    effGetParameterProperties = 56,
    effKeysRequired = 57,  // old
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,  // value
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

constexpr int32_t kEffectIdentify = vst2FourCharCode("NvEf");

// Plug-in to host, through the host callback.
enum VstHostOpcode : int32_t {
    audioMasterAutomate = 0,  // index, opt: value
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,  // old
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,  // index
    audioMasterEndEdit = 44,    // index
};

enum VstProcessLevel : int32_t {
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,  // the host's user-interface thread
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

enum VstPlugCategory : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpatializer = 5,
    kPlugCategRoomEffect = 6,
    kPlugCategSurround = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
};

enum VstKnobMode : int32_t {
    kVstKnobModeCircular = 0,
    kVstKnobModeRelativeCircular = 1,
    kVstKnobModeLinear = 2,
};

// Text limits in characters; the terminator comes on top.
constexpr int32_t kVstMaxProgNameLen = 24;
constexpr int32_t kVstMaxParamStrLen = 8;
constexpr int32_t kVstMaxEffectNameLen = 32;
constexpr int32_t kVstMaxVendorStrLen = 64;
constexpr int32_t kVstMaxProductStrLen = 64;
