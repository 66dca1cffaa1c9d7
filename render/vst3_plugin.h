#pragma once
// A VST3 bundle loaded the way a DAW loads one: the module from
// Contents/<arch>-linux/, ModuleEntry, the factory, the component with its
// processor and controller, and blocks through process() with parameter queues.
#include <memory>
#include <string>

namespace render {

class Plugin;

// Throws Failure when `bundle` holds no usable VST3 audio effect.
std::unique_ptr<Plugin> loadVst3Plugin(const std::string& bundle);

}  // namespace render
