#include "plugin.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "text_copy.h"

#ifndef PELTA_VENDOR
#error "PELTA_VENDOR (the vendor string) comes from the build"
#endif

namespace {

template <size_t... I>
std::array<ParameterInfo, sizeof...(I)> makeParameters(std::index_sequence<I...>) {
    return {{ParameterInfo(kParameterDefinitions[I])...}};
}

}  // namespace

plugin::plugin(HostCallback host)
    : AudioEffectX(host, kNumPrograms, kNumParameters),
      parameters(makeParameters(std::make_index_sequence<kNumParameters>())) {
    engine.stereoMode = kModeStereo;
    engine.saturate = true;
    engine.ditherBits = 20;

    // Every descriptor holds program 0 before the first engine update runs:
    // each update reads several of them.
    for (int32_t i = 0; i < kNumParameters; ++i) parameters[i].setNormalized(bank.programValues[0][i]);

    setNumInputs(2);
    setNumOutputs(2);
    addFlags(effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsCanMono);
    setInitialDelay(2);
    setUniqueID(vst2FourCharCode("PEL2"));
    setVersion(1);

    // Registers itself as our editor, which sets the has-editor flag.
    gui = new PeltaGUI(this, lock, parameters.data());

    for (int32_t i = 0; i < kNumParameters; ++i) setParameter(i, bank.programValues[0][i]);
    gui->setEngine(&engine);
}

plugin::~plugin() {
    PeltaGUI* editor = gui;
    {
        std::lock_guard<os::RecursiveLock> hold(lock);
        gui = nullptr;
    }
    setEditor(nullptr);
    // Closes its window, if open, while the lock and the descriptors still exist.
    delete editor;
}

void plugin::resume() {
    // Some hosts still run blocks while they resume.
    std::lock_guard<os::RecursiveLock> hold(lock);
    reset(engine.channels[0]);
    reset(engine.channels[1]);
}

void plugin::setSampleRate(float rate) {
    // Below the lowest rate the detector's smoothers and the scoop stay stable at,
    // and far above any audio interface, the output turns non-finite; the
    // comparison also refuses NaN.
    if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate)) return;
    hostRate = rate;
    // The detector and the mid scoop are designed for the rate: re-apply them.
    setParameter(kAttack, static_cast<float>(parameter(kAttack).normalized()));
    setParameter(kMidScoop, static_cast<float>(parameter(kMidScoop).normalized()));
}

float plugin::getParameter(int32_t index) {
    if (index < 0 || index >= kNumParameters) return 0;
    return static_cast<float>(parameter(index).normalized());
}

void plugin::getParameterName(int32_t index, char* text) {
    if (index < 0 || index >= kNumParameters) return;
    copyText(text, parameter(index).definition().name, kParameterTextChars);
}

void plugin::getParameterLabel(int32_t index, char* text) {
    if (index < 0 || index >= kNumParameters) return;
    const char* label = parameter(index).definition().label;
    copyText(text, label ? label : "", kParameterTextChars);
}

void plugin::getParameterDisplay(int32_t index, char* text) {
    if (index < 0 || index >= kNumParameters) return;
    parameter(index).displayText(text);
}

void plugin::setProgram(int32_t program) {
    if (program < 0 || program >= kNumPrograms) return;
    {
        // No block runs, and no other change lands, between two programs' settings.
        std::lock_guard<os::RecursiveLock> hold(lock);
        for (int32_t i = 0; i < kNumParameters; ++i)
            bank.programValues[bank.currentProgram][i] = static_cast<float>(parameter(i).normalized());
        bank.currentProgram = program;
        for (int32_t i = 0; i < kNumParameters; ++i) setParameter(i, bank.programValues[program][i]);
    }
    AudioEffectX::setProgram(program);
}

void plugin::setProgramName(char* name) {
    copyText(bank.programNames[bank.currentProgram], name, kProgramNameChars);
}

void plugin::getProgramName(char* text) {
    copyText(text, bank.programNames[bank.currentProgram], kProgramNameChars);
}

bool plugin::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    if (index < 0 || index >= kNumPrograms) return false;
    copyText(text, bank.programNames[index], kProgramNameChars);
    return true;
}

bool plugin::getEffectName(char* text) {
    copyText(text, "Pelta", kVstMaxEffectNameLen);
    return true;
}

bool plugin::getVendorString(char* text) {
    copyText(text, PELTA_VENDOR, kVstMaxVendorStrLen);
    return true;
}

bool plugin::getProductString(char* text) {
    copyText(text, "Pelta", kVstMaxProductStrLen);
    return true;
}

int32_t plugin::getVendorVersion() { return 200; }

VstPlugCategory plugin::getPlugCategory() { return kPlugCategEffect; }
