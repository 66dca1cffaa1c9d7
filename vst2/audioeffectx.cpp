/*
 * Turns the VST 2.x host opcodes into calls of virtual methods that a plug-in overrides, and hands
 * every opcode it does not know to AudioEffect::dispatcher.
 */
#include "audioeffectx.h"

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effGetProgramNameIndexed:
        // The program number arrives in index and the category in value, hence the swapped order.
        // A null text gives 0 without calling the method.
        return text && getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return text && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        return text ? canDo(text) : 0;
    case effGetVstVersion:
        return getVstVersion();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

int32_t AudioEffectX::getCurrentProcessLevel() const {
    return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}
