#pragma once
// The effect itself, free of any plug-in format: the engine, the 21 parameter
// descriptors, the program bank and the one lock. A format adapter forwards its
// host's calls here; everything a host can change goes through setParameter.
#include <array>
#include <atomic>
#include <cstdint>

#include "parameter_info.h"
#include "program_bank.h"
#include "recursive_lock.h"
#include "stereo_engine.h"

class EffectCore {
public:
    // Told of every parameter change, from any source, after the engine took it:
    // under the lock, on the thread that made the change.
    class Listener {
    public:
        virtual void parameterChanged(int32_t index, float value) = 0;

    protected:
        ~Listener() = default;
    };

    // Program 0 applied at 44100 Hz.
    EffectCore();
    EffectCore(const EffectCore&) = delete;
    EffectCore& operator=(const EffectCore&) = delete;

    // Null detaches; returns once no notification runs any more.
    void setListener(Listener* listener);

    // Clears every filter, envelope and meter: the next block sounds like a fresh
    // instance's.
    void reset();
    // Rates outside kMinSampleRate..kMaxSampleRate, NaN among them (and 0, which
    // hosts send before they know the rate), are ignored and the previous rate stays.
    void setSampleRate(double rate);
    double sampleRate() const { return hostRate; }
    static constexpr double kMinSampleRate = 1000;
    static constexpr double kMaxSampleRate = 768000;
    static bool acceptsSampleRate(double rate) { return rate >= kMinSampleRate && rate <= kMaxSampleRate; }

    // Frames the output lags the input by, at every setting.
    static constexpr int32_t kLatencyFrames = 2;

    // One block on the audio thread: the lock is taken once, when the block opens,
    // and every change the block brings is applied under that same hold, before
    // and between its stretches of audio. Nothing in it allocates or calls the
    // system: every oversampling factor's data is ready from construction on.
    class Block {
    public:
        // Takes the lock, then applies the changes deferred since the last hold.
        explicit Block(EffectCore& core);
        ~Block();
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;

        // As the core's own calls, under the block's hold.
        void setParameter(int32_t index, float normalized) { core.applyParameter(index, normalized); }
        void setProgram(int32_t program) { core.applyProgram(program); }
        void setMeterShowsGain(bool showsGain) { core.applyMeterShowsGain(showsGain); }
        // Whether the host renders offline (exports, freewheels); with Render8x on,
        // the audio after the change already runs at the new factor.
        void setOffline(bool offline) { core.applyOffline(offline); }
        // Outputs may be the inputs (in place); 0 frames or fewer, or a null
        // channel, process nothing.
        void process(const float* const inputs[2], float* const outputs[2], int32_t frames);
        void process(const double* const inputs[2], double* const outputs[2], int32_t frames);

    private:
        EffectCore& core;
    };

    // A host that sets values on its audio thread between blocks: the value is the
    // parameter's at once (getParameter reads it) and reaches the engine at the next
    // hold of the lock, the next block's at the latest, in the order given. Call it
    // from one thread only, the one that runs the blocks. False, deferring nothing,
    // when kDeferredChanges are already waiting (or for an unknown index or NaN).
    bool deferParameter(int32_t index, float normalized);
    static constexpr int32_t kDeferredChanges = 64;

    // Parameters by number 0..kNumParameters-1; others are ignored (answering 0 or
    // an empty text). Normalized values outside 0..1 are clamped, NaN is ignored.
    void setParameter(int32_t index, float normalized);
    float getParameter(int32_t index) const;
    const ParameterInfo& parameter(int32_t index) const { return parameters[index]; }
    // At most kParameterTextChars characters and a terminator.
    void parameterName(int32_t index, char* text) const;
    void parameterLabel(int32_t index, char* text) const;
    void parameterDisplay(int32_t index, char* text) const;

    // Saves the current values into the current program, then applies the chosen one.
    void setProgram(int32_t program);
    int32_t currentProgram() const { return bank.currentProgram; }
    // At most kProgramNameChars characters and a terminator.
    void setProgramName(const char* name);
    void programName(char* text) const;
    // False, writing nothing, outside 0..kNumPrograms-1.
    bool programNameIndexed(int32_t index, char* text) const;

    // The whole of what a host saves: the bank (names, stored values, current
    // number) and the live values, taken together under the lock.
    struct Snapshot {
        ProgramBank bank;
        float values[kNumParameters];
    };
    Snapshot snapshot();
    // Puts a snapshot back whole and applies its live values; one whose current
    // program or values are out of range is refused (false) and changes nothing.
    bool restore(const Snapshot& snapshot);

    // What the editor's meters show, read without the lock.
    struct MeterReading {
        double level;
        double limiterActivity;
    };
    MeterReading meterReading() const;
    // Whether a clip happened since the last call; clears the indicators.
    bool takeClipFlags();
    // The needle's source: the gain (true) or the input level.
    void setMeterShowsGain(bool showsGain);

    // The one lock, recursive: held around each block, each parameter update with
    // its notification, and a program change.
    os::RecursiveLock& effectLock() { return lock; }
    // The engine, read without the lock by tests.
    const StereoEngine& engineState() const { return engine; }

private:
    // The calls below run with the lock held.
    void applyParameter(int32_t index, float normalized);
    void applyProgram(int32_t program);
    void applyMeterShowsGain(bool showsGain);
    void applyOffline(bool offline);
    void applyRate();
    void applyDeferred();
    void applyUpdateGroup(UpdateGroup group);
    template <typename Sample>
    void processHeld(const Sample* const inputs[2], Sample* const outputs[2], int32_t frames);

    StereoEngine engine;
    std::array<ParameterInfo, kNumParameters> parameters;
    ProgramBank bank;
    os::RecursiveLock lock;
    // Written outside the lock (by setSampleRate) and read under it on other threads.
    std::atomic<bool> offline{false};
    std::atomic<double> hostRate{44100};
    Listener* listener = nullptr;
    // Deferred changes: one writer (the audio thread, without the lock), read by
    // whoever holds the lock. `deferredEnd` counts the changes ever deferred,
    // `deferredStart` those ever applied.
    struct DeferredChange {
        int32_t index;
        float normalized;
    };
    DeferredChange deferred[kDeferredChanges] = {};
    std::atomic<uint32_t> deferredStart{0}, deferredEnd{0};
};
