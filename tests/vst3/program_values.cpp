// What a VST3 host must find once factory program N is chosen.
//   vst3_program_values N         "ID VALUE" per real parameter, VALUE the plain
//                                 value of the host's normalized one (Ardour shows
//                                 and saves plain values)
//   vst3_program_values --live N  the saved state, in hex, from its start through
//                                 the live values: the program's exact values
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effect.h"
#include "host_objects.h"
#include "parameters.h"
#include "state_format.h"

int main(int argc, char** argv) {
    const bool live = argc == 3 && std::strcmp(argv[1], "--live") == 0;
    const int program = argc == 2 || live ? std::atoi(argv[argc - 1]) : -1;
    if (program < 0 || program >= kNumPrograms) {
        std::fprintf(stderr, "usage: vst3_program_values [--live] PROGRAM (0-%d)\n", kNumPrograms - 1);
        return 2;
    }
    auto* effect = new pelta3::Effect;
    effect->setParamNormalized(pelta3::kProgramParamId, static_cast<double>(program) / (kNumPrograms - 1));
    if (live) {
        vst3::MemoryStream state;
        effect->getState(&state);
        const size_t bytes = state_codec::kStateHeaderBytes + 4 + 4 * kNumParameters;
        for (size_t i = 0; i < bytes && i < state.bytes.size(); ++i) std::printf("%02x", state.bytes[i]);
        std::printf("\n");
    } else {
        for (vst3::ParamID id = 0; id < static_cast<vst3::ParamID>(pelta3::kNumRealParameters); ++id)
            std::printf("%u %.9g\n", id, effect->normalizedParamToPlain(id, effect->getParamNormalized(id)));
    }
    effect->release();
    return 0;
}
