// Prints reference_table.inc from the Linux build of the plug-in, the table the
// Windows DLLs are checked against. Run by hand from the source root when the
// sound is meant to change:
//   g++ -std=c++17 -O2 -Ivst2 tests/windows/print_reference.cpp -ldl -o print_reference
//   ./print_reference build/vst2/Pelta.so > tests/windows/reference_table.inc
#include <dlfcn.h>

#include <cstdio>

#include "reference_render.h"

namespace {

int32_t processLevel = kVstProcessLevelRealtime;

intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterGetCurrentProcessLevel) return processLevel;
    return 0;
}

void print(PluginEntryProc entry, const char* name, bool offline) {
    processLevel = offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
    AEffect* effect = entry(host);
    std::printf("const float %s[] = {\n", name);
    for (float v : reference::render(effect, offline)) std::printf("    %.9ef,\n", static_cast<double>(v));
    std::printf("};\n");
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    void* library = argc == 2 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : nullptr;
    auto entry = library ? reinterpret_cast<PluginEntryProc>(dlsym(library, "VSTPluginMain")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "usage: print_reference <path to Pelta.so>\n");
        return 1;
    }
    std::printf("// Made by print_reference.cpp from the Linux build; do not edit.\n");
    print(entry, "kRealtimeReference", false);
    print(entry, "kRender8xReference", true);
    return 0;
}
