// libFuzzer entry: any failed check is a crash, so the fuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "host_calls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = runHostCalls(data, size, fuzzing::sampledRecovery(data, size));
    if (!failure.empty()) {
        std::fprintf(stderr, "host calls: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
