// SPDX-License-Identifier: MIT
#pragma once
// Child processes of the end-to-end tests: started with their own environment, working
// directory and log, and always stopped (terminate, then kill) when their holder goes.

#include <sys/types.h>

#include <string>
#include <vector>

struct TSpawn {
    std::vector<std::string> Argv;
    std::vector<std::string> Environment; // "NAME=value" set over the test's own; "NAME=" unsets
    std::string WorkingDirectory;         // empty: the test's own
    std::string LogFile;                  // standard output and error; empty: /dev/null
    int KeepOpenFd = -1;                  // a descriptor the child inherits (Xvfb -displayfd)
};

class TChild {
public:
    TChild() = default;
    explicit TChild(const TSpawn& spawn);
    TChild(TChild&& other) noexcept;
    TChild& operator=(TChild&& other) noexcept;
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    ~TChild() { Stop(); }

    pid_t Pid() const { return FPid; }
    bool Running();
    // Waits up to Seconds for the child to end; its exit code, or -1 if it is still running
    // or was ended by a signal.
    int Wait(double Seconds);
    // Asks it to end, kills it if it does not within a few seconds, and reaps it.
    void Stop();
    // For a failure message: "running", "exited with code N" or "ended by signal N".
    std::string Describe();

private:
    pid_t FPid = -1;
    int FStatus = -1;
    bool FReaped = false;
};

// Polls Condition every 20 ms until it holds or Seconds pass; whether it held.
template <class F> bool WaitUntil(F Condition, double Seconds = 30) {
    extern double MonotonicSeconds();
    extern void SleepMs(int ms);
    const double end = MonotonicSeconds() + Seconds;
    while (!Condition()) {
        if (MonotonicSeconds() > end)
            return Condition();
        SleepMs(20);
    }
    return true;
}

double MonotonicSeconds();
void SleepMs(int ms);
