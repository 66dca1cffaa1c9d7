/*
 * Translates between a host's normalized values and the core's, and describes the parameters to
 * the host. Host values enter through toCore and leave through toHost, while toPlain and fromPlain
 * work in the parameter's own units. For a stepped parameter with n steps, step k is sent as k / n
 * but read by cutting 0..1 into n + 1 equal intervals. The functions keep no state. Except in
 * describe, an index goes to the definition table unchecked, so callers must pass
 * 0..kNumRealParameters-1.
 */
#include "parameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pelta3 {

namespace {

const ParameterDefinition& definitionOf(int32_t index) { return kParameterDefinitions[index]; }

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

}  // namespace

int32_t stepCount(int32_t index) { return ::stepCount(definitionOf(index)); }

float toCore(int32_t index, double hostValue) {
    if (std::isnan(hostValue)) return -1;
    const double v = clamp01(hostValue);
    const int32_t steps = stepCount(index);
    if (steps == 0) return static_cast<float>(v);
    // With 5 steps, 4/5 x 6 = 4.8 gives step 4; a value of 1 gives 6, which min brings back to 5.
    const int32_t step = std::min(steps, static_cast<int32_t>(v * (steps + 1)));
    // The step's own value, as a program holds it: a value past the step's start
    // would draw the editor's knob at the step above.
    const ParameterDefinition& d = definitionOf(index);
    return normalizedForPlain(d, d.min + step);
}

double toHost(const ParameterInfo& parameter) {
    const ParameterDefinition& d = parameter.definition();
    if (!d.valueNames) return parameter.normalized();
    const double steps = d.max - d.min;
    // The double divisor keeps the fraction: index 3 of a list over 0..5 gives 0.6.
    return (parameter.valueIndex() - d.min) / steps;
}

bool describe(int32_t number, vst3::ParameterInfo& info) {
    info = vst3::ParameterInfo{};
    // The program change is numbered just past the real parameters, so it must be handled before
    // the range test below turns its number away.
    if (number == kNumRealParameters) {
        info.id = kProgramParamId;
        toUtf16(info.title, "Program", 128);
        toUtf16(info.shortTitle, "Program", 128);
        info.stepCount = kNumPrograms - 1;
        info.unitId = vst3::kRootUnitId;
        info.flags = vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsList |
                     vst3::ParameterInfo::kIsProgramChange;
        return true;
    }
    if (number < 0 || number >= kNumRealParameters) return false;
    const ParameterDefinition& d = definitionOf(number);
    info.id = static_cast<vst3::ParamID>(number);
    toUtf16(info.title, d.name, 128);
    toUtf16(info.shortTitle, d.name, 128);
    toUtf16(info.units, d.label ? d.label : "", 128);
    info.stepCount = stepCount(number);
    ParameterInfo initial(d);
    // The default is the first factory program's value, taken through a temporary core
    // ParameterInfo so that toHost can express a list entry in host steps.
    initial.setNormalized(kFactoryPrograms[0].values[number]);
    info.defaultNormalizedValue = toHost(initial);
    info.unitId = vst3::kRootUnitId;
    info.flags = vst3::ParameterInfo::kCanAutomate | (info.stepCount > 1 ? vst3::ParameterInfo::kIsList : 0);
    return true;
}

void displayAt(int32_t index, double hostValue, char* text) {
    ParameterInfo probe(definitionOf(index));
    probe.setNormalized(toCore(index, hostValue));
    probe.displayText(text);
}

bool valueOfText(int32_t index, const char* text, double& hostValue) {
    double plain = 0;
    // A text that does not parse leaves hostValue untouched.
    if (!plainForText(definitionOf(index), text, plain)) return false;
    hostValue = fromPlain(index, plain);
    return true;
}

double toPlain(int32_t index, double hostValue) {
    const ParameterDefinition& d = definitionOf(index);
    const int32_t steps = stepCount(index);
    const double v = std::isnan(hostValue) ? 0 : clamp01(hostValue);
    if (steps > 0) return d.min + std::min(steps, static_cast<int32_t>(v * (steps + 1)));
    return d.min + (d.max - d.min) * v;
}

double fromPlain(int32_t index, double plain) {
    const ParameterDefinition& d = definitionOf(index);
    if (std::isnan(plain)) return 0;
    const double v = clamp01((plain - d.min) / (d.max - d.min));
    const int32_t steps = stepCount(index);
    // Rounds to the nearest step, where toPlain cuts intervals: over 0..5, a plain 2.6 gives
    // floor(2.6 + 0.5) / 5 = 0.6.
    return steps > 0 ? std::floor(v * steps + 0.5) / steps : v;
}

void toUtf16(vst3::char16* out, const char* text, int32_t chars) {
    int32_t n = 0;
    // Stops one short of chars to leave room for the terminator, so chars must be at least 1. The
    // cast prevents sign extension where char is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (; n < chars - 1 && text[n] != '\0'; ++n) out[n] = static_cast<unsigned char>(text[n]);
    out[n] = 0;
}

void fromUtf16(char* out, const vst3::char16* text, int32_t chars) {
    int32_t n = 0;
    // Texts we compare with are ASCII: anything else cannot match.
    for (; n < chars - 1 && text[n] != 0; ++n) out[n] = text[n] < 0x80 ? static_cast<char>(text[n]) : '?';
    out[n] = '\0';
}

}  // namespace pelta3
