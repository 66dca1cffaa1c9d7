// What a VST2 host must read for each parameter once factory program N is
// chosen: "INDEX VALUE" per parameter (Ardour shows and saves a VST2's values as
// the plug-in gives them, 0 to 1).
//   vst2_program_values N
#include <cstdio>
#include <cstdlib>

#include "plugin.h"

namespace {

intptr_t VST2_CALL noHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    const int program = argc == 2 ? std::atoi(argv[1]) : -1;
    if (program < 0 || program >= kNumPrograms) {
        std::fprintf(stderr, "usage: vst2_program_values PROGRAM (0-%d)\n", kNumPrograms - 1);
        return 2;
    }
    plugin effect(noHost);
    effect.setProgram(program);
    for (int32_t i = 0; i < kNumParameters; ++i) std::printf("%d %.9g\n", i, effect.getParameter(i));
    return 0;
}
