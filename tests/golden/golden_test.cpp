// Every output sample of the effect, for every factory program, factor and stereo
// mode, against checksums taken from the straightforward engine. A speed-up must
// leave every one of them unchanged. The table comes from golden_table (see
// checksums.txt); it is remade only when the sound is meant to change.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "golden_cases.h"
#include "paired_strips.h"

namespace {

std::map<std::string, uint64_t> committedTable() {
    std::map<std::string, uint64_t> table;
    std::ifstream file(PELTA_GOLDEN_TABLE);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hex;
        fields >> name >> hex;
        table[name] = std::stoull(hex, nullptr, 16);
    }
    return table;
}

// On every path the processor can run, and on the baseline with the wider ones
// forced off.
TEST(Golden, EveryCaseMatchesTheCommittedChecksum) {
    const std::map<std::string, uint64_t> table = committedTable();
    const std::vector<golden::Case> cases = golden::allCases();
    ASSERT_EQ(table.size(), cases.size()) << "checksums.txt does not list the current cases";
    const LanePath chosen = lanePathInUse();
    for (LanePath path : kLanePaths) {
        if (!lanePathAvailable(path)) continue;
        useLanePath(path);
        const char* pathName = lanePathName(path);
        int differing = 0;
        for (const golden::Case& c : cases) {
            const auto found = table.find(c.name);
            ASSERT_NE(found, table.end()) << c.name << " is missing from checksums.txt";
            const uint64_t actual = golden::render(c);
            if (actual != found->second) {
                ++differing;
                ADD_FAILURE() << c.name << " on the " << pathName << " path: output changed (checksum " << std::hex
                              << actual << ", committed " << found->second << ")";
            }
        }
        EXPECT_EQ(differing, 0) << pathName;
    }
    useLanePath(chosen);
}

}  // namespace
