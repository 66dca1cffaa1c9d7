#pragma once
// The LV2 bundle's Turtle texts, made from the core's tables.
#include <cstdint>
#include <string>

namespace ttl {

struct Bundle {
    std::string pluginBinary;  // file names inside the bundle
    std::string uiBinary;
    int32_t latencyFrames;
};

std::string manifest(const Bundle& bundle);
std::string pluginDescription(const Bundle& bundle);
std::string presets();

// A parameter's port value for a normalized value: the plain value in the
// displayed unit, or a list's index.
double portValue(int32_t parameter, float normalized);
// A number as Turtle writes it, exact for a float.
std::string number(double value);
// The same as a Turtle decimal or double, never an integer: hosts that apply only
// float preset values (lilv reads "6" as an integer) see every one.
std::string decimal(double value);

}  // namespace ttl
