#include "effect_core.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "text_copy.h"

namespace {

template <size_t... I>
std::array<ParameterInfo, sizeof...(I)> makeParameters(std::index_sequence<I...>) {
    return {{ParameterInfo(kParameterDefinitions[I])...}};
}

}  // namespace

EffectCore::EffectCore() : parameters(makeParameters(std::make_index_sequence<kNumParameters>())) {
    engine.stereoMode = kModeStereo;
    engine.saturate = true;
    engine.ditherBits = 20;

    // Every descriptor holds program 0 before the first engine update runs:
    // each update reads several of them.
    for (int32_t i = 0; i < kNumParameters; ++i) parameters[i].setNormalized(bank.programValues[0][i]);
    std::lock_guard<os::RecursiveLock> hold(lock);
    for (int32_t i = 0; i < kNumParameters; ++i) applyParameter(i, bank.programValues[0][i]);
}

void EffectCore::setListener(Listener* newListener) {
    std::lock_guard<os::RecursiveLock> hold(lock);
    listener = newListener;
}

void EffectCore::reset() {
    // Some hosts still run blocks while they resume.
    std::lock_guard<os::RecursiveLock> hold(lock);
    ::reset(engine.channels[0]);
    ::reset(engine.channels[1]);
}

void EffectCore::setSampleRate(double rate) {
    // Below the lowest rate the detector's smoothers and the scoop stay stable at,
    // and far above any audio interface, the output turns non-finite; the
    // comparison also refuses NaN.
    if (!acceptsSampleRate(rate)) return;
    std::lock_guard<os::RecursiveLock> hold(lock);
    applyDeferred();
    hostRate = rate;
    applyRate();
}

void EffectCore::applyRate() {
    // The detector and the mid scoop are designed for the rate: re-apply them.
    applyParameter(kAttack, static_cast<float>(parameter(kAttack).normalized()));
    applyParameter(kMidScoop, static_cast<float>(parameter(kMidScoop).normalized()));
}

float EffectCore::getParameter(int32_t index) const {
    if (index < 0 || index >= kNumParameters) return 0;
    return static_cast<float>(parameter(index).normalized());
}

void EffectCore::parameterName(int32_t index, char* text) const {
    if (index < 0 || index >= kNumParameters) return;
    copyText(text, parameter(index).definition().name, kParameterTextChars);
}

void EffectCore::parameterLabel(int32_t index, char* text) const {
    if (index < 0 || index >= kNumParameters) return;
    const char* label = parameter(index).definition().label;
    copyText(text, label ? label : "", kParameterTextChars);
}

void EffectCore::parameterDisplay(int32_t index, char* text) const {
    if (index < 0 || index >= kNumParameters) return;
    parameter(index).displayText(text);
}

void EffectCore::setProgram(int32_t program) {
    // No block runs, and no other change lands, between two programs' settings.
    std::lock_guard<os::RecursiveLock> hold(lock);
    applyDeferred();
    applyProgram(program);
}

void EffectCore::applyProgram(int32_t program) {
    if (program < 0 || program >= kNumPrograms) return;
    for (int32_t i = 0; i < kNumParameters; ++i)
        bank.programValues[bank.currentProgram][i] = static_cast<float>(parameter(i).normalized());
    bank.currentProgram = program;
    for (int32_t i = 0; i < kNumParameters; ++i) applyParameter(i, bank.programValues[program][i]);
}

void EffectCore::setProgramName(const char* name) {
    copyText(bank.programNames[bank.currentProgram], name, kProgramNameChars);
}

void EffectCore::programName(char* text) const {
    copyText(text, bank.programNames[bank.currentProgram], kProgramNameChars);
}

bool EffectCore::programNameIndexed(int32_t index, char* text) const {
    if (index < 0 || index >= kNumPrograms) return false;
    copyText(text, bank.programNames[index], kProgramNameChars);
    return true;
}

EffectCore::Snapshot EffectCore::snapshot() {
    std::lock_guard<os::RecursiveLock> hold(lock);
    Snapshot taken;
    taken.bank = bank;
    for (int32_t i = 0; i < kNumParameters; ++i) taken.values[i] = getParameter(i);
    return taken;
}

bool EffectCore::restore(const Snapshot& snapshot) {
    const auto inRange = [](float v) { return v >= 0 && v <= 1; };
    if (snapshot.bank.currentProgram < 0 || snapshot.bank.currentProgram >= kNumPrograms) return false;
    for (int32_t i = 0; i < kNumParameters; ++i) {
        if (!inRange(snapshot.values[i])) return false;
        for (int32_t p = 0; p < kNumPrograms; ++p)
            if (!inRange(snapshot.bank.programValues[p][i])) return false;
    }
    // No block runs with half of the restored settings.
    std::lock_guard<os::RecursiveLock> hold(lock);
    // Values the audio thread deferred before the restore give way to it.
    applyDeferred();
    bank = snapshot.bank;
    for (int32_t p = 0; p < kNumPrograms; ++p) bank.programNames[p][kProgramNameChars] = '\0';
    for (int32_t i = 0; i < kNumParameters; ++i) parameters[i].setNormalized(snapshot.values[i]);
    for (int32_t i = 0; i < kNumParameters; ++i) applyParameter(i, snapshot.values[i]);
    return true;
}

EffectCore::MeterReading EffectCore::meterReading() const {
    const ChannelProcessor& first = engine.channels[0];
    const ChannelProcessor& second = engine.channels[1];
    MeterReading reading{first.meterValue, first.limiter.activity};
    if (usesBothChannels(engine.stereoMode)) {
        const double other = second.meterValue;
        // More gain reduction, or the louder input.
        reading.level = second.meterShowsGain ? std::min(reading.level, other) : std::max(reading.level, other);
        reading.limiterActivity = std::max(reading.limiterActivity, second.limiter.activity.load());
    }
    return reading;
}

bool EffectCore::takeClipFlags() { return ::takeClipFlags(engine); }

void EffectCore::setMeterShowsGain(bool showsGain) {
    // The audio thread reads the flag under the lock, once per block.
    std::lock_guard<os::RecursiveLock> hold(lock);
    applyMeterShowsGain(showsGain);
}

void EffectCore::applyMeterShowsGain(bool showsGain) {
    for (ChannelProcessor& channel : engine.channels) channel.meterShowsGain = showsGain;
}
