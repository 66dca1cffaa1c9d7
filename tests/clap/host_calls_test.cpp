// The CLAP host-call sequence of the fuzzer, replayed on its committed inputs
// (among them every input that once found a fault) and on a fixed set of
// pseudo-random ones, so that every build runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "clap_host_calls.h"

namespace {

namespace fs = std::filesystem;

TEST(ClapHostCalls, CommittedInputsPassEveryCheck) {
    size_t replayed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(PELTA_CLAP_FUZZ_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_EQ(runClapHostCalls(bytes.data(), bytes.size()), "") << entry.path().filename();
        ++replayed;
    }
    EXPECT_GT(replayed, 0u);
}

TEST(ClapHostCalls, PseudoRandomInputsPassEveryCheck) {
    std::mt19937 random(2027);
    for (int run = 0; run < 60; ++run) {
        std::vector<uint8_t> bytes(static_cast<size_t>(64 + random() % 1500));
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        EXPECT_EQ(runClapHostCalls(bytes.data(), bytes.size()), "") << "run " << run;
    }
}

}  // namespace
