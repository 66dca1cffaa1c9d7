#pragma once
// The effect object the host talks to. It owns the engine, the parameter
// descriptors, the program bank, the lock and the editor.
#include <array>
#include <atomic>
#include <cstdint>

#include "audioeffectx.h"
#include "parameter_info.h"
#include "pelta_gui.h"
#include "program_bank.h"
#include "recursive_lock.h"
#include "stereo_engine.h"

class plugin : public AudioEffectX {
public:
    // Throws std::bad_alloc when the engine cannot be built.
    explicit plugin(HostCallback host);
    // Destroys the editor before the lock and the descriptors it uses.
    ~plugin() override;

    void resume() override;
    // Rates outside kMinSampleRate..kMaxSampleRate, NaN among them (and 0, which
    // hosts send before they know the rate), are ignored and the previous rate stays.
    void setSampleRate(float rate) override;
    static constexpr float kMinSampleRate = 1000;
    static constexpr float kMaxSampleRate = 768000;

    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;

    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;

    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;

    // The engine, read without the lock by the editor's meters and by tests.
    const StereoEngine& engineState() const { return engine; }
    PeltaGUI* editor() const { return gui; }

private:
    void applyUpdateGroup(int32_t group);
    void checkProcessLevel();
    template <typename Sample>
    void processBlock(Sample** inputs, Sample** outputs, int32_t sampleFrames);

    const ParameterInfo& parameter(int32_t index) const { return parameters[index]; }

    StereoEngine engine;
    std::array<ParameterInfo, kNumParameters> parameters;
    ProgramBank bank;
    os::RecursiveLock lock;
    // Written outside the lock (by blocks, by setSampleRate) and read under it on
    // other threads.
    std::atomic<int32_t> processLevel{kVstProcessLevelUnknown};
    std::atomic<double> hostRate{44100};
    // Registered with the base as the effect's editor; deleted by our destructor.
    PeltaGUI* gui = nullptr;
};
