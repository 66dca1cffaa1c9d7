#pragma once
// A VST2 library loaded the way a DAW loads one: dlopen, the entry point called with
// our host callback, and every request to the effect through its dispatcher.
#include <cstdint>
#include <string>

#include "vst2/aeffect.h"

namespace render {

// What the host callback answers; one plug-in per process.
struct HostState {
    double sampleRate = 44100;
    int32_t blockSize = 512;
    int32_t processLevel = kVstProcessLevelRealtime;
};

HostState& hostState();

class Plugin {
public:
    // Loads the library and creates the effect; throws Failure when `path` is not a
    // usable VST2 plug-in.
    explicit Plugin(const std::string& path);
    // Stops, suspends and closes the effect as far as it got, then unloads the library.
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const std::string& path() const { return libraryPath; }

    // effOpen, then the host's sample rate and block size.
    void open(double rate, int32_t blockSize);
    void setProgram(int32_t program);
    // Precision, effMainsChanged 1, effStartProcess.
    void start(bool doublePrecision);
    // effStopProcess, effMainsChanged 0.
    void stop();

    int32_t numParams() const { return effect->numParams; }
    int32_t numPrograms() const { return effect->numPrograms; }
    int32_t numInputs() const { return effect->numInputs; }
    int32_t numOutputs() const { return effect->numOutputs; }
    int32_t initialDelay() const { return effect->initialDelay; }
    int32_t uniqueID() const { return effect->uniqueID; }
    bool canReplacing() const;
    bool canDoubleReplacing() const;

    float parameter(int32_t index) const;
    void setParameter(int32_t index, float value);
    std::string parameterName(int32_t index);
    std::string parameterDisplay(int32_t index);
    std::string parameterLabel(int32_t index);
    int32_t currentProgram();
    // Empty when the plug-in does not name its programs by index.
    std::string programName(int32_t index);
    std::string effectName();
    std::string vendorString();

    void process(float** inputs, float** outputs, int32_t frames);
    void process(double** inputs, double** outputs, int32_t frames);

private:
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0);
    // Asks for a text into a generous zeroed buffer that we terminate ourselves, so an
    // over-long or unterminated answer cannot run past it.
    std::string text(int32_t opcode, int32_t index, intptr_t value = 0, intptr_t* answer = nullptr);

    std::string libraryPath;
    void* library = nullptr;
    AEffect* effect = nullptr;
    bool running = false;
};

}  // namespace render
