#pragma once
// The LV2 plug-in's ports, shared by the plug-in, its UI and the generator of
// its Turtle description: stereo audio, one control input per real parameter
// (the spare slots get none), the freewheeling input, the meter-source input,
// and the outputs for the latency and for what the editor's meter and lamp show.
#include <cstdint>

#include "identity.h"
#include "parameter_info.h"

namespace lv2port {

enum Port : uint32_t {
    kInLeft = 0,
    kInRight,
    kOutLeft,
    kOutRight,
    kFirstParameter,  // parameters 0..kParameterPorts-1 in order
};

// The real parameters have ports; the spares none.
constexpr int32_t kParameterPorts = kNumRealParameters;

enum : uint32_t {
    kFreeWheeling = kFirstParameter + kParameterPorts,
    kMeterShowsGain,  // 1 (the default, as in the engine): the meter shows the gain; 0 the input level
    kLatency,
    kMeterLevel,      // the needle's reading, as the engine's meter gives it
    kLimiterActivity, // 0..1
    kClip,            // 1 while a clip seen in the last kClipHoldSeconds shows
    kNumPorts,
};

constexpr double kClipHoldSeconds = 0.1;

constexpr uint32_t parameterPort(int32_t parameter) { return kFirstParameter + static_cast<uint32_t>(parameter); }

// Port symbols of the parameters, in parameter order: the table's symbols.
// Saved sessions and presets refer to ports by these.
struct ParameterSymbols {
    const char* operator[](int32_t parameter) const { return kParameterDefinitions[parameter].symbol; }
};
constexpr ParameterSymbols kParameterSymbols{};

constexpr const char* kPluginUri = kLv2PluginUri;
constexpr const char* kUiUri = kLv2UiUri;

}  // namespace lv2port
