// SPDX-License-Identifier: MIT
#include "Processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

// Reads the steady clock, so a change of the system's date can't stretch or cut short the
// deadlines WaitUntil works out from it.
double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TChild::TChild(const TSpawn& spawn) {
    // These pointers borrow the strings in spawn.Argv; execvp needs the null entry at the end.
    std::vector<char*> argv;
    for (const auto& a : spawn.Argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    FPid = fork();
    if (FPid < 0)
        throw std::runtime_error("fork failed");
    if (FPid == 0) {
        // The child: its own process group, so that stopping it reaches what it starts.
        setpgid(0, 0);
        for (const auto& e : spawn.Environment) {
            // "HOME=/tmp" has its '=' at 4 and size 9, so it is set; "DISPLAY=" has it at 7 and
            // size 8, so it is unset.
            const auto eq = e.find('=');
            if (eq + 1 == e.size())
                unsetenv(e.substr(0, eq).c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // _exit skips the exit handlers and stdio buffers copied from the test process. The
        // directory changes before the log opens, so a relative log path is taken from there.
        if (!spawn.WorkingDirectory.empty() && chdir(spawn.WorkingDirectory.c_str()) != 0)
            _exit(126);
        const char* log = spawn.LogFile.empty() ? "/dev/null" : spawn.LogFile.c_str();
        const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            dup2(devnull, 0);
            close(devnull);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // Parent and child both set the group: whichever runs first, the group exists before Stop
    // signals it.
    setpgid(FPid, FPid);
}

TChild::TChild(TChild&& other) noexcept
    : FPid(other.FPid), FStatus(other.FStatus), FReaped(other.FReaped) {
    // Leaves the source's destructor nothing to stop.
    other.FPid = -1;
}

TChild& TChild::operator=(TChild&& other) noexcept {
    if (this != &other) {
        Stop();
        FPid = other.FPid;
        FStatus = other.FStatus;
        FReaped = other.FReaped;
        other.FPid = -1;
    }
    return *this;
}

bool TChild::Running() {
    if (FPid <= 0 || FReaped)
        return false;
    int status = 0;
    // waitpid gives an exit status once only, so it is stored here, and FReaped keeps later calls
    // from asking again.
    const pid_t r = waitpid(FPid, &status, WNOHANG);
    if (r == FPid) {
        FReaped = true;
        FStatus = status;
        return false;
    }
    return r == 0;
}

int TChild::Wait(double seconds) {
    WaitUntil([this] { return !Running(); }, seconds);
    // A timeout, a signal and a child never started all give -1.
    if (!FReaped || !WIFEXITED(FStatus))
        return -1;
    return WEXITSTATUS(FStatus);
}

std::string TChild::Describe() {
    if (Running())
        return "running";
    if (!FReaped)
        return "not started";
    if (WIFEXITED(FStatus))
        return "exited with code " + std::to_string(WEXITSTATUS(FStatus));
    if (WIFSIGNALED(FStatus))
        return "ended by signal " + std::to_string(WTERMSIG(FStatus));
    return "ended";
}

void TChild::Stop() {
    if (FPid <= 0)
        return;
    if (Running()) {
        kill(-FPid, SIGTERM);
        kill(FPid, SIGTERM);
        if (!WaitUntil([this] { return !Running(); }, 5)) {
            kill(-FPid, SIGKILL);
            kill(FPid, SIGKILL);
            WaitUntil([this] { return !Running(); }, 5);
        }
    }
    // FStatus and FReaped stay, so Describe can still tell how a reaped child ended.
    FPid = -1;
}
