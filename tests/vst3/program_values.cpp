// Prints what a VST3 host must read for each parameter once factory program N is
// chosen: "ID VALUE" per real parameter, VALUE the plain value of the host's
// normalized one (Ardour shows and saves plain values).
//   vst3_program_values N
#include <cstdio>
#include <cstdlib>

#include "effect.h"
#include "parameters.h"

int main(int argc, char** argv) {
    const int program = argc == 2 ? std::atoi(argv[1]) : -1;
    if (program < 0 || program >= kNumPrograms) {
        std::fprintf(stderr, "usage: vst3_program_values PROGRAM (0-%d)\n", kNumPrograms - 1);
        return 2;
    }
    auto* effect = new pelta3::Effect;
    effect->setParamNormalized(pelta3::kProgramParamId, static_cast<double>(program) / (kNumPrograms - 1));
    for (vst3::ParamID id = 0; id < static_cast<vst3::ParamID>(pelta3::kNumRealParameters); ++id)
        std::printf("%u %.9g\n", id, effect->normalizedParamToPlain(id, effect->getParamNormalized(id)));
    effect->release();
    return 0;
}
