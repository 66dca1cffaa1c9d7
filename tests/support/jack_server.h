#pragma once
// JACK's dummy server under a name of its own, for the tests that run a real
// host on it. Needs host_programs.h on the include path.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host_programs.h"

namespace jack_test {

class JackServer {
public:
    // The JACK variables lead the environment, so that environment[0] names the
    // server; logPrefix starts the path of each log file.
    JackServer(std::string name, const std::vector<std::string>& more, std::string logPrefix)
        : name(std::move(name)), logPrefix(std::move(logPrefix)) {
        environment = {"JACK_DEFAULT_SERVER=" + this->name, "JACK_NO_AUDIO_RESERVATION=1", "JACK_NO_START_SERVER=1"};
        environment.insert(environment.end(), more.begin(), more.end());
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;
    // Stopped with time to leave JACK's registry of servers: one killed keeps
    // its place there for good.
    ~JackServer() { stop(); }

    // False, with the reason in why, when the server does not come up. JACK runs
    // a few servers per user at most, and servers starting at the same moment
    // can trip over each other: while other tests hold them or start theirs,
    // this tries again.
    bool start(const std::string& rate, const std::string& period, std::string& why) {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 20; ++attempt) {
            jackd.start({"jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", rate, "-p", period}, environment,
                        log("jackd"));
            hosts::Child waiter;
            waiter.start({"jack_wait", "-w", "-t", "10"}, environment, log("wait"));
            if (waiter.wait(15000ms) == 0) return true;
            stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(500 + 100 * (getpid() % 10)));
        }
        why = "JACK's dummy server did not start:\n" + jackd.output();
        return false;
    }
    std::string log(const std::string& what) const { return logPrefix + what + ".log"; }

    const std::string name;
    const std::string logPrefix;
    std::vector<std::string> environment;
    hosts::Child jackd;

private:
    void stop() {
        using namespace std::chrono_literals;
        if (jackd.pid <= 0) return;
        kill(jackd.pid, SIGTERM);
        jackd.wait(15000ms);
    }
};

}  // namespace jack_test
