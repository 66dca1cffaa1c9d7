// Writes the LV2 bundle's Turtle files from the core's own tables, so that the
// VST2 and LV2 descriptions cannot disagree: manifest.ttl, pelta.ttl (ports with
// names, units, ranges, defaults and scale points, and the UI) and presets.ttl
// (the factory programs).
//   lv2_ttl_generator BUNDLE_DIR PLUGIN_BINARY UI_BINARY
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

#include "effect_core.h"
#include "ttl_text.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: lv2_ttl_generator BUNDLE_DIR PLUGIN_BINARY UI_BINARY\n";
        return 2;
    }
    const std::string dir = argv[1];
    const ttl::Bundle bundle{argv[2], argv[3], EffectCore::kLatencyFrames};
    const std::pair<const char*, std::string> files[] = {
        {"manifest.ttl", ttl::manifest(bundle)},
        {"pelta.ttl", ttl::pluginDescription(bundle)},
        {"presets.ttl", ttl::presets()},
    };
    for (const auto& [name, text] : files) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::cerr << "lv2_ttl_generator: cannot write " << dir << "/" << name << "\n";
            return 1;
        }
    }
    return 0;
}
