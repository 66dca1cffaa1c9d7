#pragma once
// The VST2 effect object the host talks to: a thin AudioEffectX over the effect
// core, which holds the engine, the descriptors, the programs and the lock. It
// owns the editor and implements the editor's view of the effect.
#include <cstdint>
#include <memory>

#include "aeffguieditor.h"
#include "audioeffectx.h"
#include "editor_effect.h"
#include "effect_core.h"
#include "pelta_gui.h"

class plugin : public AudioEffectX, private EffectCore::Listener, private EditorEffect {
public:
    // Throws std::bad_alloc when the editor cannot be built.
    explicit plugin(HostCallback host);
    // Destroys the editor before the core it uses.
    ~plugin() override;

    void resume() override;
    // Rates outside EffectCore::kMinSampleRate..kMaxSampleRate, NaN among them (and
    // 0, which hosts send before they know the rate), are ignored.
    void setSampleRate(float rate) override;
    static constexpr float kMinSampleRate = EffectCore::kMinSampleRate;
    static constexpr float kMaxSampleRate = EffectCore::kMaxSampleRate;

    // The host's process level is read at the start of each block: offline
    // rendering (kVstProcessLevelOffline) is what Render8x applies to.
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

    // The engine, read without the lock by tests.
    const StereoEngine& engineState() const { return core.engineState(); }
    PeltaGUI* editor() const { return gui.get(); }

private:
    void parameterChanged(int32_t index, float value) override;

    float parameterValue(int32_t index) override;
    void parameterDisplay(int32_t index, char* text) override;
    void beginGesture(int32_t index) override;
    void changeParameter(int32_t index, float value) override;
    void endGesture(int32_t index) override;
    MeterReading meterReading() override;
    bool takeClipFlags() override;
    void setMeterShowsGain(bool showsGain) override;
    os::RecursiveLock& effectLock() override;

    EffectCore core;
    std::unique_ptr<PeltaGUI> gui;
    // Registered with the base as the effect's editor; deleted by our destructor.
    AEffGUIEditor* glue = nullptr;
};
