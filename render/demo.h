#pragma once
// The built-in test loop: two bars of drums, bass and a chord, synthesised in code.
#include <vector>

namespace render {

// Interleaved stereo samples at `rate`, the same for every run at the same rate.
std::vector<double> synthesizeDemo(double rate);

}  // namespace render
