#pragma once
// How the core's parameters appear to a VST3 host: IDs, step counts, titles,
// and the host's normalized values, which for lists and switches count steps.
#include <cstdint>

#include "effect_core.h"
#include "identity.h"
#include "vst3_abi.h"

namespace pelta3 {

// The real parameters keep their core numbers as IDs, and the program change
// has an ID of its own. Sessions store these IDs: they never change.
constexpr int32_t kNumRealParameters = ::kNumRealParameters;
constexpr vst3::ParamID kProgramParamId = kVst3ProgramParameterId;
constexpr int32_t kParameterCount = kNumRealParameters + 1;
constexpr vst3::ProgramListID kProgramListId = 1;

// The core index of a real parameter's ID, or -1.
inline int32_t indexOf(vst3::ParamID id) { return id < static_cast<vst3::ParamID>(kNumRealParameters) ? int32_t(id) : -1; }

// 0 for a continuous parameter, else the number of steps of its list or switch.
int32_t stepCount(int32_t index);

// A host's normalized value as the core's: for a list, the host sends
// step / stepCount (steps of equal width, the last one reached at 1), while the
// core's index is floor(range x value), which for the float nearest to 5/6 is 4.
// So a step becomes a core value in the middle of its interval. NaN gives -1.
float toCore(int32_t index, double hostValue);
// The parameter's current value as the host counts it.
double toHost(const ParameterInfo& parameter);

// Fills a host's ParameterInfo for parameter number 0..kParameterCount-1 (the
// last is the program change); false for any other number.
bool describe(int32_t number, vst3::ParameterInfo& info);

// The display text of the parameter at a host value, without changing it.
void displayAt(int32_t index, double hostValue, char* text);
// The host value at which the parameter shows `text` (a list entry, an end text
// or a number in the parameter's units); false when none does.
bool valueOfText(int32_t index, const char* text, double& hostValue);

double toPlain(int32_t index, double hostValue);
double fromPlain(int32_t index, double plain);

// ASCII to and from the interface's UTF-16 strings; `chars` includes the terminator.
void toUtf16(vst3::char16* out, const char* text, int32_t chars);
void fromUtf16(char* out, const vst3::char16* text, int32_t chars);

}  // namespace pelta3
