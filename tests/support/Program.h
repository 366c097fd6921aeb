// SPDX-License-Identifier: MIT
#pragma once
// The whole program started as ZRVImmag starts it, in a given folder, over the machine's
// drives: title, the four windows in order, the chooser shown.

#include "support/Harness.h"

#include <string>

class TProgram {
public:
    // Starts with StartFolder (a native path) as the current directory.
    explicit TProgram(const std::string& StartFolder);
    ~TProgram();
    THarness H;

private:
    std::string FSavedDir;
};
