#pragma once
// Running the real hosts from the tests: a program by name with its arguments,
// its output collected, and a clear failure when it is not installed.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace hosts {

struct Outcome {
    int status = -1;     // the exit status; -1 when it did not exit normally
    std::string output;  // stdout, and stderr when asked for
};

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Whether `program` is on the PATH.
inline bool installed(const std::string& program) {
    return std::system(("command -v " + quoted(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// arguments[0] is the program. With stderrToo, stderr is collected as well;
// otherwise it goes to the test's own stderr.
inline Outcome run(const std::vector<std::string>& arguments, bool stderrToo = true) {
    std::string command;
    for (const std::string& argument : arguments) command += quoted(argument) + " ";
    if (stderrToo) command += "2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace hosts

// Fails the test, naming the Debian package, when a host is missing.
#define ASSERT_HOST(program, package) \
    ASSERT_TRUE(hosts::installed(program)) << (program) << " is not installed (Debian package " << (package) << ")"
