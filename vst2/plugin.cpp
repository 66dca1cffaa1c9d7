#include "plugin.h"

#include "identity.h"
#include "text_copy.h"


plugin::plugin(HostCallback host) : AudioEffectX(host, kNumPrograms, kNumParameters), CoreEditorBridge(core) {
    setNumInputs(2);
    setNumOutputs(2);
    addFlags(effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsCanMono);
    setInitialDelay(EffectCore::kLatencyFrames);
    setUniqueID(vst2FourCharCode(kVst2UniqueId));
    setVersion(kVst2PluginVersion);

    gui = std::make_unique<PeltaGUI>(*static_cast<EditorEffect*>(this));
    // Registers itself as our editor, which sets the has-editor flag.
    glue = new AEffGUIEditor(this, *gui);
    // The user's zoom changes the window's size: the host sizes its window.
    gui->setResizeRequest(
        [this](int32_t width, int32_t height) { return callHost(audioMasterSizeWindow, width, height) != 0; });
    core.setListener(this);
}

plugin::~plugin() {
    // Silences the core first, so that no change reaches an editor being taken down. The base then
    // forgets the glue before it is deleted, and the glue goes before the editor it refers to.
    core.setListener(nullptr);
    setEditor(nullptr);
    delete glue;
    // Closes its window, if open, while the core still exists.
    gui.reset();
}

void plugin::resume() { core.reset(); }

void plugin::setSampleRate(float rate) { core.setSampleRate(rate); }

template <typename Sample>
void plugin::processBlock(Sample** inputs, Sample** outputs, int32_t sampleFrames) {
    blockThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // Asked before the lock is taken: the host's answer may need its own locks.
    const bool offline = getCurrentProcessLevel() == kVstProcessLevelOffline;
    EffectCore::Block block(core);
    block.setOffline(offline);
    block.process(inputs, outputs, sampleFrames);
}

void plugin::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    processBlock(inputs, outputs, sampleFrames);
}

void plugin::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) {
    processBlock(inputs, outputs, sampleFrames);
}

// Hosts automate from their audio thread between blocks (Ardour does): there the
// change waits for the next block's hold of the lock instead of taking it again.
void plugin::setParameter(int32_t index, float value) {
    if (blockThread.load(std::memory_order_relaxed) == std::this_thread::get_id() && core.deferParameter(index, value))
        return;
    core.setParameter(index, value);
}

float plugin::getParameter(int32_t index) { return core.getParameter(index); }

void plugin::getParameterName(int32_t index, char* text) { core.parameterName(index, text); }

void plugin::getParameterLabel(int32_t index, char* text) { core.parameterLabel(index, text); }

void plugin::getParameterDisplay(int32_t index, char* text) { core.parameterDisplay(index, text); }

void plugin::setProgram(int32_t program) {
    if (program < 0 || program >= kNumPrograms) return;
    core.setProgram(program);
    AudioEffectX::setProgram(program);
    // The host did not set the program's values itself: it reads them back now, on
    // the thread that chose the program.
    updateDisplay();
}

void plugin::setProgramName(char* name) { core.setProgramName(name); }

void plugin::getProgramName(char* text) { core.programName(text); }

bool plugin::getProgramNameIndexed(int32_t, int32_t index, char* text) { return core.programNameIndexed(index, text); }

bool plugin::getEffectName(char* text) {
    copyText(text, kPluginName, kVstMaxEffectNameLen);
    return true;
}

bool plugin::getVendorString(char* text) {
    copyText(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

bool plugin::getProductString(char* text) {
    copyText(text, kPluginName, kVstMaxProductStrLen);
    return true;
}

int32_t plugin::getVendorVersion() { return kVst2VendorVersion; }

VstPlugCategory plugin::getPlugCategory() { return kPlugCategEffect; }

void plugin::parameterChanged(int32_t index, float value) { gui->setParameter(index, value); }

void plugin::beginGesture(int32_t index) { beginEdit(index); }

// Goes through the base class and not directly to the core, so that the host learns of the edit
// and can record it.
void plugin::changeParameter(int32_t index, float value) { setParameterAutomated(index, value); }

void plugin::endGesture(int32_t index) { endEdit(index); }
