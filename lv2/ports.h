#pragma once
// The LV2 plug-in's ports, shared by the plug-in, its UI and the generator of
// its Turtle description: stereo audio, one control input per real parameter
// (the spare slots get none), the freewheeling input, the meter-source input,
// and the outputs for the latency and for what the editor's meter and lamp show.
#include <cstdint>

#include "parameter_info.h"

namespace lv2port {

enum Port : uint32_t {
    kInLeft = 0,
    kInRight,
    kOutLeft,
    kOutRight,
    kFirstParameter,  // parameters 0..kParameterPorts-1 in order
};

// Parameters 0..18 have ports; 19 and 20 are the spares.
constexpr int32_t kParameterPorts = kSpare1;
static_assert(kParameterPorts + 2 == kNumParameters, "only the two spares lack a port");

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

// Port symbols of the parameters, in parameter order. Saved sessions and presets
// refer to ports by these: they never change.
constexpr const char* kParameterSymbols[kParameterPorts] = {
    "filter",   "threshold", "knee",      "attack",   "release",    "ratio",    "limiter",
    "makeup",   "mid_scoop", "dry_wet",   "stereo_mode", "oversampling", "attack_mode", "input",
    "limiter_mode", "saturation_mode", "bypass", "render_8x", "dither",
};

// The plug-in's URI, owned by the project. Hosts save it in every session that
// uses the plug-in, so it is chosen once and must never change; nor may the UI's.
constexpr const char* kPluginUri = "urn:pelta-audio:pelta";
constexpr const char* kUiUri = "urn:pelta-audio:pelta:ui";

}  // namespace lv2port
