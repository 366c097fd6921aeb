// SPDX-License-Identifier: MIT
#include "platform/forms/Shell.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

TShellOpener& CurrentOpener() {
    static TShellOpener opener;
    return opener;
}

// Openers left running at the wait limit; collected once they end.
std::vector<pid_t>& Running() {
    static std::vector<pid_t> running;
    return running;
}

void CollectFinished() {
    auto& r = Running();
    std::erase_if(r, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// xdg-open's exit status in the shell's terms: 0 success, 2 a file that does not exist,
// anything else (no tool for the type, the tool failed) no association.
int FromExitStatus(int status) {
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code == 0)
            return ShellSuccess;
        if (code == 2)
            return ShellErrorFileNotFound;
    }
    return ShellErrorNoAssociation;
}

} // namespace

int ShellOpen(const std::string& Target) {
    if (CurrentOpener())
        return CurrentOpener()(Target);
    return DesktopOpen(Target);
}

void SetShellOpener(TShellOpener Opener) {
    CurrentOpener() = std::move(Opener);
}

int DesktopOpen(const std::string& Target, int WaitLimitMs) {
    CollectFinished();
    if (Target.empty())
        return ShellErrorFileNotFound;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so a Ctrl+C meant for the viewer spares the mail program; a
    // clean signal mask and default pipe handling, whatever the viewer's are.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);

    std::string program = "xdg-open", target = Target;
    char* argv[] = {program.data(), target.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) // no xdg-open: nothing here opens links
        return ShellErrorNoAssociation;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitLimitMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return FromExitStatus(status);
        if (done < 0 && errno != EINTR)
            return ShellErrorNoAssociation;
        if (std::chrono::steady_clock::now() >= deadline) {
            Running().push_back(pid);
            return ShellSuccess;
        }
        const timespec pause{0, 5'000'000}; // 5 ms
        nanosleep(&pause, nullptr);
    }
}
