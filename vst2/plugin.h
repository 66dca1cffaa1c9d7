#pragma once
// The VST2 effect object the host talks to: a thin AudioEffectX over the effect
// core, which holds the engine, the descriptors, the programs and the lock. It
// owns the editor and implements the editor's view of the effect.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "aeffguieditor.h"
#include "audioeffectx.h"
#include "editor_bridge.h"
#include "effect_core.h"
#include "pelta_gui.h"

class plugin : public AudioEffectX, private EffectCore::Listener, private CoreEditorBridge {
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

    // On the thread that runs the blocks the value reaches the engine at the next
    // block, under that block's one hold of the lock; elsewhere at once.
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
    template <typename Sample>
    void processBlock(Sample** inputs, Sample** outputs, int32_t sampleFrames);
    void parameterChanged(int32_t index, float value) override;

    void beginGesture(int32_t index) override;
    void changeParameter(int32_t index, float value) override;
    void endGesture(int32_t index) override;

    EffectCore core;
    // The thread of the latest block; none before the first.
    std::atomic<std::thread::id> blockThread{};
    static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the audio thread may not wait for it");
    std::unique_ptr<PeltaGUI> gui;
    // Registered with the base as the effect's editor; deleted by our destructor.
    AEffGUIEditor* glue = nullptr;
};
