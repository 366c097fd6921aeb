// SPDX-License-Identifier: MIT
#pragma once
// Opening a link or a document with the desktop's own handler for it: a "mailto:" link starts
// a new message in the user's mail program, a web address opens in the browser.

#include <functional>
#include <string>

// A result above ShellErrorLimit is success; ShellErrorLimit and below are failures.
constexpr int ShellErrorLimit = 32;
constexpr int ShellSuccess = 42;
constexpr int ShellErrorFileNotFound = 2;
constexpr int ShellErrorNoAssociation = 31;

inline bool ShellSucceeded(int Result) {
    return Result > ShellErrorLimit;
}

// Hands Target to the opener in use (the desktop's, unless a stand-in was put in) and waits
// for its answer.
int ShellOpen(const std::string& Target);

// The desktop's opener: runs xdg-open with Target as its one argument (no command shell in
// between) and waits for it to exit, at most WaitLimitMs. Where no desktop service takes
// the request, xdg-open runs the handler itself and stays until the handler ends; one still
// running at the limit has found its handler, which counts as success.
int DesktopOpen(const std::string& Target, int WaitLimitMs = 1500);

using TShellOpener = std::function<int(const std::string& Target)>;
// Puts another opener in place (tests use a stand-in); an empty one restores the desktop's.
void SetShellOpener(TShellOpener Opener);
