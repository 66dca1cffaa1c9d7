#pragma once
// A CLAP plug-in file loaded the way a DAW loads one: clap_entry, the plug-in
// factory, an instance activated at the host's rate, and blocks through process()
// with the parameter changes as events at the block's start.
#include <memory>
#include <string>

namespace render {

class Plugin;

// Whether `path` names a CLAP file (its name ends in .clap).
bool isClapFile(const std::string& path);
// The first plug-in of the file's factory. Throws Failure when `path` holds no
// usable CLAP audio effect with a stereo or mono main output.
std::unique_ptr<Plugin> loadClapPlugin(const std::string& path);

}  // namespace render
