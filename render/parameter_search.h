#pragma once
// Turning the user's names and displayed values into parameter numbers, normalized
// values and program numbers, by asking the plug-in itself, as a host's text entry would.
#include <cstdint>
#include <string>

namespace render {

class Plugin;

// The parameter called `name` (exact, else ignoring case), else the parameter with that
// number. Throws Failure listing the valid names.
int32_t findParameter(Plugin& plugin, const std::string& name);

// Searches the normalized values for one at which the plug-in displays `wanted`: an exact
// text (e.g. "M/S", "inf", "Off"), else a number, assuming the display rises or falls
// steadily with the value. Leaves the parameter at the value found and returns it.
// Throws Failure naming the valid values when none fits or the number is out of range.
float setByDisplay(Plugin& plugin, int32_t index, const std::string& wanted);

// The program called `name` (exact, else ignoring case), else the program with that
// number. Throws Failure listing the programs.
int32_t findProgram(Plugin& plugin, const std::string& name);

}  // namespace render
