#pragma once
// Plug-ins loaded the way a DAW loads them: a VST2 library through its entry point
// and dispatcher, a VST3 bundle through its factory (vst3_plugin.h), or a CLAP file
// through its entry and factory (clap_plugin.h).
#include <cstdint>
#include <memory>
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

// A loaded plug-in as the rest of pelta-render sees it, whatever its format.
class Plugin {
public:
    virtual ~Plugin() = default;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const std::string& path() const { return libraryPath; }

    // The host's sample rate and block size.
    virtual void open(double rate, int32_t blockSize) = 0;
    virtual void setProgram(int32_t program) = 0;
    // Precision, then switched on for processing.
    virtual void start(bool doublePrecision) = 0;
    virtual void stop() = 0;

    virtual int32_t numParams() const = 0;
    virtual int32_t numPrograms() const = 0;
    virtual int32_t numInputs() const = 0;
    virtual int32_t numOutputs() const = 0;
    virtual int32_t initialDelay() const = 0;
    virtual int32_t uniqueID() const = 0;
    virtual bool canReplacing() const = 0;
    virtual bool canDoubleReplacing() const = 0;

    virtual float parameter(int32_t index) const = 0;
    virtual void setParameter(int32_t index, float value) = 0;
    virtual std::string parameterName(int32_t index) = 0;
    virtual std::string parameterDisplay(int32_t index) = 0;
    virtual std::string parameterLabel(int32_t index) = 0;
    virtual int32_t currentProgram() = 0;
    // Empty when the plug-in does not name its programs by index.
    virtual std::string programName(int32_t index) = 0;
    virtual std::string effectName() = 0;
    virtual std::string vendorString() = 0;

    virtual void process(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void process(double** inputs, double** outputs, int32_t frames) = 0;

protected:
    explicit Plugin(const std::string& path) : libraryPath(path) {}

private:
    std::string libraryPath;
};

// A VST3 bundle (a folder named *.vst3), a CLAP file (*.clap) or a VST2 library.
// Throws Failure when `path` is none of them.
std::unique_ptr<Plugin> loadPlugin(const std::string& path);

// A text from a plug-in made fit for the terminal: control characters become '?'
// and surrounding spaces go.
std::string cleanedText(std::string text);

}  // namespace render
