/*
 * Bridges the C function pointers in an AEffect record to virtual calls on the AudioEffect that
 * contains it. The constructor fills the record and stores the effect's address in its object
 * field, from which the entries recover the effect before forwarding a call. Opcodes then fan out
 * to the effect's own hooks or to its registered editor, while callHost goes the other way and
 * passes the host the same record. effClose ends the lifetime of effect, registered editor and
 * record together.
 */
#include "audioeffect.h"

#include "aeffeditor.h"

namespace {

// The constructor stored an AudioEffect* as void*, so the cast back must name that same type. A
// null record or null object gives null, which the entries turn into a no-op or a 0 result.
AudioEffect* effectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

// The record's entries. No exception may leave them into the host.
intptr_t VST2_CALL dispatchEffect(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                                  void* ptr, float opt) noexcept {
    AudioEffect* effect = effectOf(e);
    if (!effect) return 0;
    const intptr_t result = effect->dispatcher(opcode, index, value, ptr, opt);
    // The record is a member of the effect, so e dangles after this delete. It waits until
    // dispatcher() has returned, because that call still runs on the object.
    if (opcode == effClose) delete effect;
    return result;
}

// The accumulating call predates replacing processing; this effect offers only
// the replacing ones, so an old host calling it gets its buffers back unchanged.
void VST2_CALL processAccumulating(AEffect*, float**, float**, int32_t) noexcept {}

void VST2_CALL processReplacingEntry(AEffect* e, float** inputs, float** outputs,
                                     int32_t sampleFrames) noexcept {
    if (AudioEffect* effect = effectOf(e)) effect->processReplacing(inputs, outputs, sampleFrames);
}

void VST2_CALL processDoubleEntry(AEffect* e, double** inputs, double** outputs,
                                  int32_t sampleFrames) noexcept {
    if (AudioEffect* effect = effectOf(e))
        effect->processDoubleReplacing(inputs, outputs, sampleFrames);
}

void VST2_CALL setParameterEntry(AEffect* e, int32_t index, float value) noexcept {
    if (AudioEffect* effect = effectOf(e)) effect->setParameter(index, value);
}

float VST2_CALL getParameterEntry(AEffect* e, int32_t index) noexcept {
    AudioEffect* effect = effectOf(e);
    return effect ? effect->getParameter(index) : 0.0f;
}

}  // namespace

// The record starts zeroed, so channel counts, delay, ID and version stay 0 until a derived class
// calls the protected setters.
AudioEffect::AudioEffect(HostCallback host, int32_t numPrograms, int32_t numParams)
    : numPrograms(numPrograms), numParams(numParams), host(host) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    cEffect.process = processAccumulating;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.ioRatio = 1;
    cEffect.object = this;
    cEffect.processReplacing = processReplacingEntry;
    cEffect.processDoubleReplacing = processDoubleEntry;
}

// Runs after the derived effect's destructor, so an editor's destructor must not use members of
// the derived effect. With no editor registered, deleting null does nothing.
AudioEffect::~AudioEffect() { delete editor; }

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 1;
    case effSetProgram:
        // The range is tested at full pointer width before narrowing: with 64-bit values,
        // 4294967296 is rejected instead of wrapping to program 0.
        if (value >= 0 && value < numPrograms) setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text) setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text) getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text) getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text) getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text) getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        // Here ptr is the address of the host's ERect pointer. The && chain binds before ?:, so no
        // editor, a null ptr or a refusal all answer 0.
        return editor && ptr && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor) editor->close();
        return 0;
    case effEditIdle:
        if (editor) editor->idle();
        return 0;
    case effEditKeyDown:
        // The key event travels in the general-purpose arguments: index is the character, value
        // the virtual key, and opt the modifier bits as a float, so 5.0 becomes 5.
        return editor && editor->onKeyDown(index, static_cast<int32_t>(value), static_cast<int32_t>(opt)) ? 1 : 0;
    case effEditKeyUp:
        return editor && editor->onKeyUp(index, static_cast<int32_t>(value), static_cast<int32_t>(opt)) ? 1 : 0;
    case effSetEditKnobMode:
        return editor && editor->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case effVendorSpecific:
        // Hosts pass the mouse wheel this way: 'stCA' / 'Whee', opt = distance.
        return editor && index == vst2FourCharCode("stCA") && value == vst2FourCharCode("Whee") &&
                       editor->onWheel(opt)
                   ? 1
                   : 0;
    case effIdentify:
        return kEffectIdentify;
    default:
        return 0;
    }
}

// The value is set first, so a host that reads the parameter back during the callback can see the
// new one. Changes arriving through setParameterEntry skip this method and are not echoed to the
// host.
void AudioEffect::setParameterAutomated(int32_t index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

// Keeps the flag in step with the pointer: flags 0x10 become 0x11 with an editor, and null brings
// them back to 0x10.
void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    if (editor)
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt) const {
    // The callback type takes a non-const record, hence the cast in this const method; the host
    // may write to the record through it.
    return host ? host(const_cast<AEffect*>(&cEffect), opcode, index, value, ptr, opt) : 0;
}
