#pragma once
// The two ways a run can fail: a bad command line (exit 2, with a hint to --help)
// and everything else the user must hear about (exit 1).
#include <stdexcept>
#include <string>

namespace render {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct UsageError : Failure {
    using Failure::Failure;
};

}  // namespace render
