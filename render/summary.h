#pragma once
// What pelta-render prints: the plug-in listing and the end-of-render summary.
#include <cstdio>

namespace render {

class Plugin;
struct RenderResult;

// Parameters with their current display and label, then the programs.
void printListing(std::FILE* out, Plugin& plugin);

// Peak and RMS per channel in dBFS, the largest difference between output and input,
// and the render speed as a real-time factor.
void printSummary(std::FILE* out, const RenderResult& result, double rate);

}  // namespace render
