// Prints the golden checksum table. Remake it only for an intended change of the
// sound, never to make a speed-up pass:
//   ./build/tests/golden_table > tests/golden/checksums.txt
#include <cinttypes>
#include <cstdio>

#include "golden_cases.h"

int main() {
    std::printf("# Golden checksums (Linux x86_64): case, FNV-1a 64 of every output sample and meter.\n");
    std::printf("# Made by golden_table from the straightforward engine; see golden_table.cpp.\n");
    for (const golden::Case& c : golden::allCases())
        std::printf("%s %016" PRIx64 "\n", c.name.c_str(), golden::render(c));
    return 0;
}
