#pragma once
// Running the real hosts from the tests: a program by name with its arguments,
// its output collected, and a clear failure when it is not installed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

using namespace std::chrono_literals;

// A child process with its output in a file; killed if still running at the end.
struct Child {
    pid_t pid = -1;
    std::string log;

    void start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::string& logFile) {
        log = logFile;
        pid = fork();
        if (pid != 0) return;
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        FILE* out = std::fopen(logFile.c_str(), "w");
        if (out) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The exit status, or -1 for a signal or a timeout.
    int wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    std::string output() const {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    ~Child() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        if (wait(3000ms) == -1 && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

template <typename Done>
bool waitFor(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace hosts

// Fails the test, naming the Debian package, when a host is missing.
#define ASSERT_HOST(program, package) \
    ASSERT_TRUE(hosts::installed(program)) << (program) << " is not installed (Debian package " << (package) << ")"
