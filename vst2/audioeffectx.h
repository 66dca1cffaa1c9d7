#pragma once
// The 2.x extensions of the effect side: names, category, version, capability
// queries and the host's process level.
#include "audioeffect.h"

class AudioEffectX : public AudioEffect {
public:
    using AudioEffect::AudioEffect;

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
    virtual bool canParameterBeAutomated(int32_t index) { return index >= 0 && index < numParams; }
    // No capability is claimed.
    virtual intptr_t canDo(const char*) { return 0; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual VstPlugCategory getPlugCategory() { return kPlugCategUnknown; }
    virtual int32_t getVstVersion() { return kVstVersion; }

    // What the host says it is doing now; 0 (unknown) without a host.
    int32_t getCurrentProcessLevel() const;
    // Asks the host to read every parameter, program and name back; true when it
    // took note.
    bool updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }
};
